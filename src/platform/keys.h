#pragma once

#include <cstdint>
#include <string_view>

namespace velmorax {

// A key as the program reads it: ch, or for an extended key ch 0 and its scan code.
struct DosKey {
  std::uint8_t ch = 0;
  std::uint8_t scan = 0;
  // A character beyond ASCII typed while typing is UTF-8 (ch and scan then 0); 0 otherwise.
  char32_t typed = 0;
  friend bool operator==(const DosKey&, const DosKey&) = default;
};

constexpr DosKey Plain(std::uint8_t ch) { return {ch, 0, 0}; }
constexpr DosKey Extended(std::uint8_t scan) { return {0, scan, 0}; }
constexpr DosKey Typed(char32_t c) { return {0, 0, c}; }

// Plain key codes.
namespace key {
inline constexpr std::uint8_t kBackspace = 0x08;
inline constexpr std::uint8_t kTab = 0x09;
inline constexpr std::uint8_t kEnter = 0x0D;
inline constexpr std::uint8_t kEsc = 0x1B;
inline constexpr std::uint8_t kCtrlBreak = 0x03;
constexpr std::uint8_t Ctrl(char letter) { return static_cast<std::uint8_t>(letter & 0x1F); }
}  // namespace key

// Scan codes of extended keys.
namespace scan {
inline constexpr std::uint8_t kShiftTab = 0x0F;
inline constexpr std::uint8_t kF1 = 0x3B;  // F1..F10 are 3Bh..44h
inline constexpr std::uint8_t kF10 = 0x44;
inline constexpr std::uint8_t kHome = 0x47;
inline constexpr std::uint8_t kUp = 0x48;
inline constexpr std::uint8_t kPgUp = 0x49;
inline constexpr std::uint8_t kLeft = 0x4B;
inline constexpr std::uint8_t kRight = 0x4D;
inline constexpr std::uint8_t kEnd = 0x4F;
inline constexpr std::uint8_t kDown = 0x50;
inline constexpr std::uint8_t kPgDn = 0x51;
inline constexpr std::uint8_t kIns = 0x52;
inline constexpr std::uint8_t kDel = 0x53;
inline constexpr std::uint8_t kShiftF1 = 0x54;  // ..5Dh
inline constexpr std::uint8_t kCtrlF1 = 0x5E;   // ..67h
inline constexpr std::uint8_t kAltF1 = 0x68;    // ..71h
inline constexpr std::uint8_t kCtrlEnd = 0x75;
inline constexpr std::uint8_t kCtrlHome = 0x77;
inline constexpr std::uint8_t kF11 = 0x85;
inline constexpr std::uint8_t kF12 = 0x86;
constexpr std::uint8_t F(int n) { return static_cast<std::uint8_t>(kF1 + n - 1); }
constexpr std::uint8_t ShiftF(int n) { return static_cast<std::uint8_t>(kShiftF1 + n - 1); }
constexpr std::uint8_t CtrlF(int n) { return static_cast<std::uint8_t>(kCtrlF1 + n - 1); }
constexpr std::uint8_t AltF(int n) { return static_cast<std::uint8_t>(kAltF1 + n - 1); }
// Scan code of Alt with a letter, 0 for a character that has none.
constexpr std::uint8_t AltLetter(char letter) {
  // Letters by row of the PC keyboard, with the scan code of each row's first key.
  struct Row {
    std::string_view letters;
    std::uint8_t first;
  };
  constexpr Row kRows[] = {{"QWERTYUIOP", 0x10}, {"ASDFGHJKL", 0x1E}, {"ZXCVBNM", 0x2C}};
  const char upper = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 0x20) : letter;
  for (const Row& row : kRows) {
    if (const std::size_t at = row.letters.find(upper); at != std::string_view::npos) {
      return static_cast<std::uint8_t>(row.first + at);
    }
  }
  return 0;
}
}  // namespace scan

}  // namespace velmorax
