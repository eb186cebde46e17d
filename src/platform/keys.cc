#include "platform/keys.h"

#include <string_view>

namespace velmorax::scan {

std::uint8_t AltLetter(char letter) {
  // Letters by row of the PC keyboard, with the scan code of each row's first key.
  struct Row {
    std::string_view letters;
    std::uint8_t first;
  };
  static constexpr Row kRows[] = {{"QWERTYUIOP", 0x10}, {"ASDFGHJKL", 0x1E}, {"ZXCVBNM", 0x2C}};
  char upper = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 0x20) : letter;
  for (const Row& row : kRows) {
    std::size_t at = row.letters.find(upper);
    if (at != std::string_view::npos) {
      return static_cast<std::uint8_t>(row.first + at);
    }
  }
  return 0;
}

}  // namespace velmorax::scan
