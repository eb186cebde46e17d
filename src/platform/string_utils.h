#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/short_string.h"

namespace velmorax {

// Shared text operations. Results hold at most 80 characters (TrimSpaces 120).

// n blanks; empty for n <= 0; at most 80.
ShortString<80> Spaces(int n);
// n copies of c; n above 80 counts as 80; empty for n <= 0.
ShortString<80> RepeatChar(char c, int n);
// Decimal text, a minus sign first when negative; no padding.
ShortString<80> IntToText(std::int32_t n);
// Decimal text of an unsigned number (line numbers are 32-bit).
ShortString<80> WordToText(std::uint32_t n);
// Without leading and trailing blanks (20h only); a text of blanks only gives one blank.
ShortString<120> TrimSpaces(std::string_view text);
// The same part of text as TrimSpaces, without a copy: for scans that trim every line.
std::string_view TrimmedView(std::string_view text);
// Padded with blanks or cut to exactly w (1..80) characters; empty for other w.
ShortString<80> FitToWidth(std::string_view text, int w);
// a..z become A..Z; every other byte, 80h and up included, stays.
std::string UpperCase(std::string_view text);
// One byte upper-cased the same way.
constexpr char UpperChar(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c;
}
// One byte lower-cased: A..Z become a..z.
constexpr char LowerChar(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c;
}

}  // namespace velmorax

namespace velmorax {

// Reads a whole number: optional leading blanks, an optional + or -, then decimal digits or $ and
// hexadecimal digits, and nothing after them. The magnitude is built up to max; a longer number,
// a missing digit or anything trailing gives nullopt. A '-' negates the result.
std::optional<std::int64_t> ParseInteger(std::string_view text, std::int64_t max);

}  // namespace velmorax
