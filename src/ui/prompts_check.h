#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/console.h"
#include "platform/keys.h"
#include "platform/string_utils.h"
#include "platform/terminal.h"
#include "ui/line_input.h"
#include "ui/prompts.h"
#include "ui/ui_kit.h"

namespace velmorax {

// The number rules written out plainly: blanks, one sign, $ for hexadecimal, at least one digit
// and nothing after the digits; the magnitude may be at most max.
inline std::optional<std::int64_t> ExpectedNumber(std::string_view text, std::int64_t max) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    return std::nullopt;
  }
  text.remove_prefix(start);
  const bool negative = text[0] == '-';
  if (text[0] == '-' || text[0] == '+') {
    text.remove_prefix(1);
  }
  const bool hex = !text.empty() && text[0] == '$';
  if (hex) {
    text.remove_prefix(1);
  }
  if (text.empty()) {
    return std::nullopt;
  }
  std::uint64_t magnitude = 0;
  for (char c : text) {
    const std::string_view digits = hex ? "0123456789abcdef" : "0123456789";
    const std::size_t digit =
        digits.find(c >= 'A' && c <= 'F' && hex ? static_cast<char>(c - 'A' + 'a') : c);
    if (digit == std::string_view::npos) {
      return std::nullopt;
    }
    // Beyond 64 bits is beyond max too.
    if (magnitude > (UINT64_MAX - digit) / digits.size()) {
      return std::nullopt;
    }
    magnitude = magnitude * digits.size() + digit;
    if (magnitude > static_cast<std::uint64_t>(max)) {
      return std::nullopt;
    }
  }
  const auto value = static_cast<std::int64_t>(magnitude);
  return negative ? -value : value;
}

// The answer the line input gives for these keys: characters from 32 up are typed (up to its
// limit), Backspace takes the last one back, Esc clears the line; it is cut to 80.
inline std::string TypedAnswer(std::string_view keys) {
  std::string line;
  for (char c : keys) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b >= 32 && line.size() < LineInput::kLimit) {
      line += c;
    } else if (b == key::kBackspace && !line.empty()) {
      line.pop_back();
    } else if (b == key::kEsc) {
      line.clear();
    }
  }
  return line.substr(0, 80);
}

// A terminal that only types keys: cheap enough to be built for every fuzzed input, where the
// scripted one keeps a copy of the screen at every key.
class TypingTerminal : public Terminal {
 public:
  explicit TypingTerminal(std::string keys) : keys_(std::move(keys)) {}
  int Rows() const override { return 25; }
  void Present(const Screen&, const CursorState&) override {}
  Event ReadEvent() override {
    // Enter once the keys are used up, so that every question ends.
    return Event::Key(
        Plain(next_ < keys_.size() ? static_cast<std::uint8_t>(keys_[next_++]) : key::kEnter));
  }
  bool KeyWaiting() override { return false; }
  void Delay(int) override {}
  void Bell() override {}
  void Tone(int, int) override {}
  std::int64_t NowMs() override { return 0; }

 private:
  std::string keys_;
  std::size_t next_ = 0;
};

// What converting any text must give, by ParseInteger against the rules above, and by the two
// number questions typed on the keyboard: AskInteger the low 16 bits of a 32-bit number as
// signed, AskWord the low 32 bits of a 64-bit one as unsigned, and 0 with false for text that
// does not convert. Returns what went wrong, empty when nothing did. Shared by the tests and the
// fuzzer.
inline std::string CheckNumberAnswers(std::string_view input) {
  for (std::int64_t max : {std::int64_t{0}, std::int64_t{9}, std::int64_t{32767},
                           std::int64_t{std::numeric_limits<std::int32_t>::max()},
                           std::numeric_limits<std::int64_t>::max()}) {
    if (ParseInteger(input, max) != ExpectedNumber(input, max)) {
      return "ParseInteger with the largest number " + std::to_string(max);
    }
  }
  // Only the keys with a plain meaning in the line input, no Enter, no Ctrl-Break; a few times
  // the line's limit of them reach every state of the line.
  std::string keys;
  for (char c : input.substr(0, 4 * LineInput::kLimit)) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b >= 32 || b == key::kBackspace || b == key::kEsc) {
      keys += c;
    }
  }
  const std::string answer = TypedAnswer(keys);
  TypingTerminal terminal(keys + "\r" + keys + "\r");
  Console console(terminal);
  UiKit ui(console);
  std::int16_t integer = 1;
  std::uint32_t word = 1;
  const bool integer_ok = AskInteger(ui, "Number", integer);
  const bool word_ok = AskWord(ui, "Number", word);
  const std::optional<std::int64_t> as_integer =
      ExpectedNumber(answer, std::numeric_limits<std::int32_t>::max());
  const std::optional<std::int64_t> as_word =
      ExpectedNumber(answer, std::numeric_limits<std::int64_t>::max());
  if (integer_ok != as_integer.has_value() ||
      integer != static_cast<std::int16_t>(as_integer.value_or(0) & 0xFFFF)) {
    return "AskInteger answers " + std::to_string(integer);
  }
  if (word_ok != as_word.has_value() ||
      word != static_cast<std::uint32_t>(as_word.value_or(0) & 0xFFFFFFFF)) {
    return "AskWord answers " + std::to_string(word);
  }
  return {};
}

}  // namespace velmorax
