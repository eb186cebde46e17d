#pragma once

#include <memory>

#include "platform/terminal.h"

namespace velmorax {

// The real terminal on standard input and output, both of which must be terminals. It takes the
// terminal over (raw input, flow control off, full-screen output) and gives it back when it is
// destroyed, and also on SIGINT, SIGTERM and SIGHUP (which end the program through ReadEvent) and on
// a crash signal. Rows() is the terminal's height at start-up but at least 25; a lower terminal
// shows the top of the screen, a narrower one its left part.
//
// Looks: code-page-437 glyphs as Unicode in a UTF-8 locale, else frames in the terminal's own
// line-drawing characters and other glyphs as ASCII stand-ins. The 16 VGA colours map to the
// terminal's colours (bright ones as bold where it has only 8); blink is not shown. On a terminal
// without colours a cell shows in reverse video where its background is brighter than its
// foreground, and bold where its foreground is one of the bright colours 8..15.
//
// Sound: there is no speaker, so a tone signal (tones that follow each other without a pause)
// rings the terminal bell once as it starts, and every tone waits its time.
//
// Throws std::runtime_error when no terminal description can drive the terminal.
std::unique_ptr<Terminal> OpenCursesTerminal();

}  // namespace velmorax
