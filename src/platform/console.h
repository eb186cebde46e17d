#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/screen.h"
#include "platform/terminal.h"
#include "platform/utf8.h"

namespace velmorax {

// A rectangle of the screen, 1-based and inclusive.
struct TextWindow {
  int left = 1;
  int top = 1;
  int right = Screen::kColumns;
  int bottom = 25;
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
  friend bool operator==(const TextWindow&, const TextWindow&) = default;
};

// The console layer: a text window with a current attribute and a window-relative cursor over
// the screen's cells, events from the terminal, delays and tones.
// Everything drawn lands in the Screen; the Terminal shows it whenever the program waits.
class Console {
 public:
  static constexpr Attr kStartupAttr = 0x07;
  // How often a long scan lets the terminal show the screen, in milliseconds.
  static constexpr int kPresentIntervalMs = 30;

  explicit Console(Terminal& terminal);

  Terminal& terminal() { return terminal_; }
  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  int rows() const { return screen_.rows(); }

  // Text window. An invalid rectangle is ignored; a valid one puts the cursor at (1, 1).
  void SetWindow(int left, int top, int right, int bottom);
  void SetWindow(const TextWindow& w) { SetWindow(w.left, w.top, w.right, w.bottom); }
  void SetFullWindow() { SetWindow(1, 1, screen_.columns(), screen_.rows()); }
  const TextWindow& window() const { return window_; }

  // Text attribute.
  Attr attr() const { return attr_; }
  void SetAttr(Attr a) { attr_ = a; }
  // Replaces bits 0-3 and the blink bit (c above 15 sets blink); keeps the background.
  void SetForeground(int c);
  // Replaces bits 4-6 with c mod 8; keeps foreground and blink.
  void SetBackground(int c);
  Attr startup_attr() const { return startup_attr_; }
  void RestoreStartupAttr() { attr_ = startup_attr_; }

  // Cursor, window-relative. A position outside the window is ignored.
  void GotoXY(int x, int y);
  int WhereX() const { return cursor_column_ - window_.left + 1; }
  int WhereY() const { return cursor_row_ - window_.top + 1; }
  // Hardware cursor shape as start and end scan lines; bit 5 of start switches it off.
  void SetCursorShape(std::uint8_t start, std::uint8_t end);
  bool cursor_visible() const { return cursor_visible_; }
  CursorState cursor() const { return {cursor_column_, cursor_row_, cursor_visible_}; }

  // Editing in the current attribute.
  void ClearWindow();
  void ClearToEndOfRow();
  void InsertRow();
  void DeleteRow();
  // Writes with wrap and scroll; 7 rings, 8 backs up, 10 moves down, 13 goes to column 1.
  void Write(std::string_view text);
  void WriteChar(char c);
  // Writes a character at the cursor as WriteChar does, a wide one over two columns (on the next
  // row when only one is left), with the combining marks drawn over it.
  void WriteGlyph(char32_t c, const std::array<char32_t, kMaxMarks>& marks = {});
  // Writes the characters of columns (as TextColumns gives them) at the cursor as WriteGlyph does:
  // a text from outside the program, none of whose bytes rings or moves the cursor.
  void WriteColumns(const std::vector<RowColumn>& columns);
  // Writes a text of the document's encoding (UTF-8 while typing is) as WriteColumns does.
  void WriteText(std::string_view text);
  // The columns text takes as WriteText writes it.
  int TextWidth(std::string_view text) const;

  // The next event, the screen shown first. Ctrl-Break ends the program (130). At a resize the
  // screen takes the terminal's rows first, keeping what fits, and the window and the cursor
  // stay on it.
  Event ReadEvent();
  bool KeyWaiting();
  // True when the next KeyWaiting will show the screen: long scans update their progress text
  // only then.
  bool PresentDue();
  // Typing for the text of a UTF-8 document: characters beyond ASCII come whole, and the texts
  // of the document that prompts and lists show (titles, keywords, search texts) are UTF-8.
  void set_typing_utf8(bool on) {
    typing_utf8_ = on;
    terminal_.SetTypingUtf8(on);
  }
  bool typing_utf8() const { return typing_utf8_; }
  // Whether file names and paths are UTF-8 (the terminal's locale).
  bool names_utf8() const { return terminal_.NamesUtf8(); }

  void Delay(int ms);
  void Bell() { terminal_.Bell(); }
  void Tone(int hz, int ms) { terminal_.Tone(hz, ms); }
  // Shows the screen now.
  void Present();

 private:
  void FollowTerminalSize();
  void NewLine();
  void ScrollUp();

  Terminal& terminal_;
  Screen screen_;
  TextWindow window_;
  Attr attr_ = kStartupAttr;
  Attr startup_attr_ = kStartupAttr;
  int cursor_column_ = 1;
  int cursor_row_ = 1;
  bool cursor_visible_ = true;
  bool typing_utf8_ = false;
  std::int64_t last_present_ms_ = 0;
  bool present_due_ = false;        // what the last PresentDue found,
  bool present_due_known_ = false;  // until the next KeyWaiting or Present
};

}  // namespace velmorax
