#pragma once

#include <memory>

#include "platform/terminal.h"

namespace velmorax {

// The real terminal on standard input and output, both of which must be terminals. It takes the
// terminal over (raw input, flow control off, the alternate screen, mouse reports unless
// VELMORAX_MOUSE=0) and gives it back as it found it when it is destroyed, before a suspend, and
// on every signal that ends the program: SIGINT, SIGTERM and SIGHUP end it through ReadEvent;
// a crash and every other signal whose default is to end the program put the terminal back and
// then take their course. SIGPIPE and SIGXFSZ are ignored, so that the write they stop fails.
//
// Job control: Ctrl-Z (the terminal's suspend character) and SIGTSTP suspend the program as a
// shell job; once continued it takes the terminal again, shows the screen as it was and reports
// a resume. A resize (SIGWINCH) is reported at once, with Rows() the terminal's new height; a
// lower terminal shows the top of the screen, a narrower one its left part.
//
// Looks: code-page-437 glyphs as Unicode in a UTF-8 locale, else frames in the terminal's own
// line-drawing characters and other glyphs as ASCII stand-ins. The 16 VGA colours map to the
// terminal's colours (bright ones as bold where it has only 8); blink is not shown. On a terminal
// without colours a cell shows in reverse video where its background is brighter than its
// foreground and in the highlight (SetHighlight), and bold where its foreground is one of the
// bright colours 8..15. Updates write only what changed (ScreenPainter).
//
// Sound: there is no speaker, so a tone signal (tones that follow each other without a pause)
// rings the terminal bell once as it starts, and every tone waits its time.
//
// Throws std::runtime_error when no terminal description can drive the terminal.
std::unique_ptr<Terminal> OpenCursesTerminal();

}  // namespace velmorax
