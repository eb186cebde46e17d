#pragma once

#include <cstdint>

#include "platform/event.h"
#include "platform/screen.h"

namespace velmorax {

// Where the cursor is on the screen (1-based) and whether it shows.
struct CursorState {
  int column = 1;
  int row = 1;
  bool visible = true;
  friend bool operator==(const CursorState&, const CursorState&) = default;
};

// Thrown out of ReadEvent when the terminal went away or the system asked the program to end
// (SIGHUP, SIGTERM): the program saves what a normal quit saves and ends.
struct TerminalHangup {
  int signal_number;
};

// The program's only connection to the outside: present cells, deliver events, keep time.
class Terminal {
 public:
  virtual ~Terminal() = default;

  // Rows and columns of the terminal: at start-up, and from each resize on, which KeyWaiting and
  // ReadEvent tell of.
  virtual int Rows() const = 0;
  virtual int Columns() const { return Screen::kColumns; }
  // Makes the terminal show the screen and the cursor.
  virtual void Present(const Screen& screen, const CursorState& cursor) = 0;
  // Waits for the next event: a key, a mouse report, a resize, or the program resumed after a
  // suspend (the screen is already shown again). Throws TerminalHangup.
  virtual Event ReadEvent() = 0;
  // True when a key, a mouse report or a resize (or a hangup) is waiting; must stay cheap, it runs
  // before every scanned line.
  virtual bool KeyWaiting() = 0;
  // Waits ms milliseconds, or less when the program is to end or the terminal was resized.
  virtual void Delay(int ms) = 0;
  virtual void Bell() = 0;
  // Sounds hz for ms milliseconds and returns when it has finished.
  virtual void Tone(int hz, int ms) = 0;
  // Whether a character typed beyond ASCII comes as itself (Typed) rather than as the
  // code-page-437 byte of its glyph: for the text of a UTF-8 document.
  virtual void SetTypingUtf8(bool /*on*/) {}
  // Whether the system's names (files, folders) are UTF-8, as the locale says; otherwise they show
  // one code-page-437 glyph a byte.
  virtual bool NamesUtf8() const { return false; }
  // The attribute of what the reader is to find on the screen (found text, the current-line
  // marker). A terminal without colours cannot show it apart from the text by its colour and
  // shows it in reverse video.
  virtual void SetHighlight(Attr /*attr*/) {}
  // Milliseconds on a monotonic clock.
  virtual std::int64_t NowMs() = 0;
};

}  // namespace velmorax
