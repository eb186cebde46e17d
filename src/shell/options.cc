/*
 * Turns command-line parameters into changes of the program state and the UI colours. Each
 * parameter is taken alone and in order, so a later one overrides an earlier one, and what is no
 * known option is passed over silently.
 */
#include "shell/options.h"

#include <cstdint>
#include <limits>

#include "platform/short_string.h"
#include "platform/string_utils.h"

namespace velmorax {

void ApplyOption(const std::vector<std::string>& args, std::size_t n, ProgramState& state,
                 UiKit& ui) {
  const ShortString<80> param = args[n - 1];
  if (param.size() < 2 || param[0] != '-') {
    return;
  }
  // Line numbers are 32-bit, so the number of an option must fit in signed 32 bits.
  std::int64_t number = 0;
  if (param.size() > 2) {
    // The number is read before the letter is looked at, so a bad one drops any option: -Bx
    // changes nothing.
    auto parsed = ParseInteger(param.view().substr(2), std::numeric_limits<std::int32_t>::max());
    if (!parsed) {
      return;
    }
    number = *parsed;
  }
  switch (UpperChar(param[1])) {
    case 'Q':
      state.choices.no_save = true;
      break;
    case 'L':
      // Needs the line count of the opened document; a bare -L leaves 0 and is ignored.
      if (number >= 1 && number < static_cast<std::int64_t>(state.open.line_count)) {
        state.view.current_line = LineNumber{static_cast<std::uint32_t>(number)};
      }
      break;
    case 'W':
      state.view.wrapped = true;
      break;
    case 'B':
      state.choices.colors = {7, 0, 15};
      SetUiColors(ui, 0x70, 0x70, 0x70, 0x1F, 0x07);
      break;
    default:
      break;
  }
}

void ApplyOptions(const std::vector<std::string>& args, ProgramState& state, UiKit& ui) {
  for (std::size_t n = 1; n <= args.size(); ++n) {
    ApplyOption(args, n, state, ui);
  }
}

}  // namespace velmorax
