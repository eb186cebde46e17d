/*
 * Plays a queue of scripted steps to a program and records what it shows. The script calls append
 * steps and return the object, so they chain; ReadEvent takes them from the front. Present keeps
 * just the latest screen, which ReadEvent copies into the frames when the program waits.
 */
#include "platform/scripted_terminal.h"

#include "platform/key_decoder.h"
#include "platform/utf8.h"

namespace velmorax {

ScriptedTerminal& ScriptedTerminal::Type(std::string_view chars) {
  for (char c : chars) {
    script_.push_back({Event::Key(Plain(static_cast<std::uint8_t>(c)))});
  }
  return *this;
}

ScriptedTerminal& ScriptedTerminal::TypeUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Char c = DecodeUtf8At(text, i);
    // Beyond ASCII the character itself is queued, because the typing mode that decides its key
    // can still change before ReadEvent takes the step.
    Press(c.code_point < 0x80 ? Plain(static_cast<std::uint8_t>(c.code_point))
                              : Typed(c.code_point));
    i += c.length;
  }
  return *this;
}

ScriptedTerminal& ScriptedTerminal::Press(std::uint8_t scan_code) {
  return Press(Extended(scan_code));
}

ScriptedTerminal& ScriptedTerminal::Press(DosKey key) { return Send(Event::Key(key)); }

ScriptedTerminal& ScriptedTerminal::Send(const Event& event, bool while_busy) {
  script_.push_back({event, while_busy});
  return *this;
}

ScriptedTerminal& ScriptedTerminal::TypeWhileBusy(std::string_view chars) {
  for (char c : chars) {
    script_.push_back({Event::Key(Plain(static_cast<std::uint8_t>(c))), true});
  }
  return *this;
}

ScriptedTerminal& ScriptedTerminal::PressWhileBusy(std::uint8_t scan_code) {
  script_.push_back({Event::Key(Extended(scan_code)), true});
  return *this;
}

ScriptedTerminal& ScriptedTerminal::ResizeTo(int rows, bool while_busy) {
  // Zero columns leaves the width as it is.
  return ResizeTo(rows, 0, while_busy);
}

ScriptedTerminal& ScriptedTerminal::ResizeTo(int rows, int columns, bool while_busy) {
  script_.push_back({Event::Resize(), while_busy, 0, rows, columns});
  return *this;
}

ScriptedTerminal& ScriptedTerminal::Hangup(int signal_number) {
  // Marked busy, so KeyWaiting reports it too, but the signal is thrown only from ReadEvent.
  script_.push_back({{}, true, signal_number});
  return *this;
}

void ScriptedTerminal::Present(const Screen& screen, const CursorState& cursor) {
  last_ = {screen, cursor};
  ++presents_;
}

Event ScriptedTerminal::ReadEvent() {
  // Recorded before the script is checked, so the final screen is kept even when ScriptExhausted
  // is thrown.
  frames_.push_back(last_);
  if (script_.empty()) {
    throw ScriptExhausted();
  }
  Step step = script_.front();
  script_.pop_front();
  if (step.event.kind == Event::Kind::kKey && step.event.key.typed != 0) {
    const std::optional<DosKey> key = KeyOfTypedCharacter(step.event.key.typed, typing_utf8_);
    if (!key) {
      // The nested call records the same screen again, so without this a skipped character would
      // leave two frames.
      frames_.pop_back();  // the program never sees the character, and reads on
      return ReadEvent();
    }
    step.event.key = *key;
  }
  if (step.hangup_signal != 0) {
    throw TerminalHangup{step.hangup_signal};
  }
  if (step.event.kind == Event::Kind::kResize && step.rows > 0) {
    rows_ = step.rows;
  }
  if (step.event.kind == Event::Kind::kResize && step.columns > 0) {
    columns_ = step.columns;
  }
  return step.event;
}

// Looks at the front step alone: a busy step behind one that is not busy stays unseen until
// ReadEvent takes the first.
bool ScriptedTerminal::KeyWaiting() { return !script_.empty() && script_.front().busy; }

void ScriptedTerminal::Tone(int hz, int ms) {
  tones_.push_back({hz, ms});
  now_ms_ += ms;
}

}  // namespace velmorax
