/*
 * Pads, trims, repeats and upper-cases text, and reads whole numbers from it. Spaces rests on
 * RepeatChar and TrimSpaces on TrimmedView, so each pair follows one rule. No state is kept
 * between calls; a width or number out of range gives an empty text or nullopt.
 */
#include "platform/string_utils.h"

#include <algorithm>
#include <string>

namespace velmorax {

ShortString<80> Spaces(int n) { return RepeatChar(' ', n); }

ShortString<80> RepeatChar(char c, int n) {
  ShortString<80> out;
  // Clamped while still signed: -5 cast first would become a huge size.
  out.resize(static_cast<std::size_t>(std::clamp(n, 0, 80)), c);
  return out;
}

ShortString<80> IntToText(std::int32_t n) { return std::to_string(n); }

ShortString<80> WordToText(std::uint32_t n) { return std::to_string(n); }

ShortString<120> TrimSpaces(std::string_view text) { return TrimmedView(text); }

std::string_view TrimmedView(std::string_view text) {
  if (text.empty()) {
    return {};
  }
  std::size_t first = 0;
  // Stops before the last byte, so blanks alone leave one: for three of them first ends at 2 and
  // last stays 3.
  while (first + 1 < text.size() && text[first] == ' ') {
    ++first;
  }
  std::size_t last = text.size();
  while (last > first + 1 && text[last - 1] == ' ') {
    --last;
  }
  return text.substr(first, last - first);
}

ShortString<80> FitToWidth(std::string_view text, int w) {
  if (w < 1 || w > 80) {
    return {};
  }
  ShortString<80> out(text);
  out.resize(static_cast<std::size_t>(w), ' ');
  return out;
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), UpperChar);
  return out;
}

}  // namespace velmorax

namespace velmorax {

std::optional<std::int64_t> ParseInteger(std::string_view text, std::int64_t max) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == text.size()) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    int digit = c >= '0' && c <= '9'                ? c - '0'
                : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                     : -1;
    // Tested before multiplying, so value never passes max: with max 2147483647, 214748364 takes a
    // 7 but not an 8, whose limit is 214748363. Without digit > max, a 7 against max 5 would pass,
    // as -2 / 10 is 0.
    if (digit < 0 || digit > max || value > (max - digit) / base) {
      return std::nullopt;
    }
    value = value * base + digit;
  }
  return negative ? -value : value;
}

}  // namespace velmorax
