#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/event.h"

namespace velmorax {

// The key that a character typed beyond ASCII gives: itself (Typed) while typing is UTF-8, else
// the code-page-437 byte of its glyph; none for a character without one (or a control glyph).
std::optional<DosKey> KeyOfTypedCharacter(char32_t c, bool typing_utf8);

// Turns the bytes a terminal sends into events: DOS keys (the xterm, rxvt, tmux/screen and Linux
// console forms of function and cursor keys, Alt-letters sent as Esc and the letter, control
// characters, and typed UTF-8 as the code-page-437 byte of the same glyph) and mouse reports
// (SGR, Esc [ < b ; x ; y M, and the older Esc [ M and three bytes): a left press and the
// wheel; releases, motion and other buttons mean nothing. Sequences it does not know are swallowed
// whole. A lone Esc is told apart from the start of a sequence by kEscTimeoutMs of silence, which
// the caller reports through Tick.
class KeyDecoder {
 public:
  static constexpr int kEscTimeoutMs = 50;

  // Adds a sequence that means key on this terminal (terminfo's key strings); it is preferred to
  // the built-in forms. Only sequences that start with Esc and have more bytes are taken.
  void AddSequence(std::string_view bytes, DosKey key);

  // Bytes read from the terminal at now_ms.
  void Feed(std::string_view bytes, std::int64_t now_ms);
  // Tells the decoder the time; an unfinished sequence that has seen no byte for kEscTimeoutMs
  // ends here.
  void Tick(std::int64_t now_ms);
  // When Tick must be called to end an unfinished sequence; none when nothing is pending.
  std::optional<std::int64_t> Deadline() const;

  // While typing is UTF-8 a typed character beyond ASCII comes as itself (DosKey::typed), else
  // as its code-page-437 byte.
  void set_utf8(bool utf8) { utf8_ = utf8; }

  bool HasEvent() const { return !events_.empty(); }
  Event TakeEvent();
  // A lone Esc waits for its deadline: a key is on its way whatever comes next (Esc itself, or
  // Alt and a letter), so whoever asks whether a key is waiting may count it.
  bool LoneEscPending() const { return pending_ == "\x1b"; }

 private:
  enum class Parse { kIncomplete, kComplete };

  void Step(std::uint8_t byte);
  void StepUtf8(std::uint8_t byte);
  void StepEscape(std::uint8_t byte);
  // Ends the unfinished sequence as if nothing more came.
  void Flush();
  // Whether the pending escape sequence is complete, and if so the event it means (if any).
  Parse ParseEscape(std::optional<Event>& event) const;
  // Within the three bytes after Esc [ M, which may have any value from 20h up.
  bool InLegacyMouseReport() const;
  void PushByte(std::uint8_t byte);
  void Push(std::optional<Event> event);

  std::map<std::string, DosKey, std::less<>> extra_;
  std::string pending_;  // an unfinished escape sequence or UTF-8 character
  bool utf8_ = false;
  std::int64_t last_byte_ms_ = 0;
  std::deque<Event> events_;
};

}  // namespace velmorax
