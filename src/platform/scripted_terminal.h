#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/terminal.h"

namespace velmorax {

// The key script ran out while the program still waited for a key.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the program waits for a key the script does not have") {}
};

// Terminal for tests: a script of keys, a virtual clock, and a record of what was shown.
class ScriptedTerminal : public Terminal {
 public:
  struct Tone {
    int hz;
    int ms;
    friend bool operator==(const Tone&, const Tone&) = default;
  };
  // What the program showed when it waited for an event.
  struct Frame {
    Screen screen;
    CursorState cursor;
  };

  explicit ScriptedTerminal(int rows = 25, int columns = Screen::kColumns)
      : rows_(rows), columns_(columns) {}

  // Script: plain characters, one key each (CR is Enter, \x1b Esc).
  ScriptedTerminal& Type(std::string_view chars);
  // Script: text typed as UTF-8; each character beyond ASCII reaches the program as the key
  // decoder gives it in the typing mode of the moment it is read (SetTypingUtf8).
  ScriptedTerminal& TypeUtf8(std::string_view text);
  // Script: an extended key by scan code.
  ScriptedTerminal& Press(std::uint8_t scan_code);
  ScriptedTerminal& Press(DosKey key);
  // Script: any event, such as a mouse report or a resize; while busy, seen by KeyWaiting too.
  ScriptedTerminal& Send(const Event& event, bool while_busy = false);
  // Script: keys typed while the program is busy, seen by KeyWaiting as well as by ReadEvent.
  ScriptedTerminal& TypeWhileBusy(std::string_view chars);
  ScriptedTerminal& PressWhileBusy(std::uint8_t scan_code);
  // Script: the terminal takes another number of rows (and of columns), reported as a resize;
  // while busy, seen by KeyWaiting too.
  ScriptedTerminal& ResizeTo(int rows, bool while_busy = false);
  ScriptedTerminal& ResizeTo(int rows, int columns, bool while_busy = false);
  // Script: the terminal hangs up when the program next waits (SIGHUP or SIGTERM).
  ScriptedTerminal& Hangup(int signal_number);

  int Rows() const override { return rows_; }
  int Columns() const override { return columns_; }
  void Present(const Screen& screen, const CursorState& cursor) override;
  Event ReadEvent() override;
  bool KeyWaiting() override;
  void Delay(int ms) override { now_ms_ += ms; }
  void Bell() override { ++bells_; }
  void Tone(int hz, int ms) override;
  std::int64_t NowMs() override { return now_ms_; }
  bool NamesUtf8() const override { return names_utf8_; }
  void SetTypingUtf8(bool on) override { typing_utf8_ = on; }
  // The locale the run is in: false, as in the C locale, until a test says otherwise.
  void set_names_utf8(bool on) { names_utf8_ = on; }

  // Observation.
  const std::vector<Frame>& frames() const { return frames_; }  // one per event read
  const Screen& last_screen() const { return last_.screen; }
  const CursorState& last_cursor() const { return last_.cursor; }
  int bells() const { return bells_; }
  const std::vector<struct Tone>& tones() const { return tones_; }
  std::size_t keys_left() const { return script_.size(); }
  int presents() const { return presents_; }

 private:
  struct Step {
    Event event;
    bool busy = false;
    int hangup_signal = 0;
    int rows = 0;  // with a resize: the new number of rows and columns
    int columns = 0;
  };

  int rows_;
  int columns_;
  std::deque<Step> script_;
  std::vector<Frame> frames_;
  Frame last_{Screen(rows_, Screen::ColumnsFor(columns_)), {}};
  std::vector<struct Tone> tones_;
  std::int64_t now_ms_ = 0;
  int bells_ = 0;
  int presents_ = 0;
  bool names_utf8_ = false;
  bool typing_utf8_ = false;
};

}  // namespace velmorax
