#pragma once

#include <cstdint>

#include "platform/keys.h"

namespace velmorax {

// A mouse report, at a cell of the screen (1-based).
struct MouseEvent {
  enum class Action : std::uint8_t { kPress, kWheelUp, kWheelDown };
  Action action = Action::kPress;
  int column = 1;
  int row = 1;
  friend bool operator==(const MouseEvent&, const MouseEvent&) = default;
};

// One whole thing the terminal reports: a key (its code, the modifiers held in it as the key
// table gives them: Shift-F1, Ctrl-Home, Alt-X), a mouse report, a change of the terminal's
// size, or the program resumed after a suspend. Readers take one event; nobody reads half a key.
struct Event {
  enum class Kind : std::uint8_t { kKey, kMouse, kResize, kResume };
  Kind kind = Kind::kKey;
  DosKey key{};        // kKey
  MouseEvent mouse{};  // kMouse

  static constexpr Event Key(DosKey k) { return {Kind::kKey, k, {}}; }
  static constexpr Event Mouse(MouseEvent m) { return {Kind::kMouse, {}, m}; }
  static constexpr Event Resize() { return {Kind::kResize, {}, {}}; }
  static constexpr Event Resume() { return {Kind::kResume, {}, {}}; }
  bool is_key() const { return kind == Kind::kKey; }
  friend bool operator==(const Event&, const Event&) = default;
};

}  // namespace velmorax
