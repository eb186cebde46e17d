/*
 * Turns writes, row edits and cursor moves into changes to the cells of an in-memory screen, and
 * hands that screen to the terminal before a wait, and at intervals while a long scan polls for
 * keys. Window and cursor are kept in absolute screen positions; GotoXY converts from
 * window-relative ones. Text passes through WriteGlyph, which wraps through NewLine, which at the
 * bottom scrolls by deleting the window's top row. Each method leaves the cursor inside the
 * window, and the row loops depend on that.
 */
#include "platform/console.h"

#include <algorithm>

#include "platform/glyphs.h"
#include "platform/program_exit.h"
#include "platform/utf8.h"

namespace velmorax {

Console::Console(Terminal& terminal)
    : terminal_(terminal),
      screen_(terminal.Rows(), Screen::ColumnsFor(terminal.Columns())),
      window_{1, 1, screen_.columns(), terminal.Rows()} {
  // Counting from now keeps the first KeyWaiting from showing the screen before a full interval
  // has passed.
  last_present_ms_ = terminal_.NowMs();
}

void Console::SetWindow(int left, int top, int right, int bottom) {
  if (!screen_.Contains(left, top) || !screen_.Contains(right, bottom) || left > right ||
      top > bottom) {
    return;
  }
  window_ = {left, top, right, bottom};
  cursor_column_ = left;
  cursor_row_ = top;
}

void Console::SetForeground(int c) {
  Attr blink = c > 15 ? 0x80 : 0x00;
  // The mask drops the old blink bit too, so a colour of 15 or less switches blinking off.
  attr_ = static_cast<Attr>((attr_ & 0x70) | (c & 0x0F) | blink);
}

void Console::SetBackground(int c) {
  attr_ = static_cast<Attr>((attr_ & 0x8F) | ((c & 0x07) << 4));
}

void Console::GotoXY(int x, int y) {
  if (x < 1 || y < 1 || x > window_.width() || y > window_.height()) {
    return;
  }
  cursor_column_ = window_.left + x - 1;
  cursor_row_ = window_.top + y - 1;
}

void Console::SetCursorShape(std::uint8_t start, std::uint8_t /*end*/) {
  cursor_visible_ = (start & 0x20) == 0;
}

void Console::ClearWindow() {
  for (int row = window_.top; row <= window_.bottom; ++row) {
    for (int column = window_.left; column <= window_.right; ++column) {
      screen_.Put(column, row, {U' ', attr_});
    }
  }
  cursor_column_ = window_.left;
  cursor_row_ = window_.top;
}

void Console::ClearToEndOfRow() {
  for (int column = cursor_column_; column <= window_.right; ++column) {
    screen_.Put(column, cursor_row_, {U' ', attr_});
  }
}

void Console::InsertRow() {
  // Copies from the bottom up; going down would repeat the cursor's row over all those below. The
  // bottom row's text is lost.
  for (int row = window_.bottom; row > cursor_row_; --row) {
    for (int column = window_.left; column <= window_.right; ++column) {
      screen_.at(column, row) = screen_.at(column, row - 1);
    }
  }
  for (int column = window_.left; column <= window_.right; ++column) {
    screen_.Put(column, cursor_row_, {U' ', attr_});
  }
}

void Console::DeleteRow() {
  for (int row = cursor_row_; row < window_.bottom; ++row) {
    for (int column = window_.left; column <= window_.right; ++column) {
      screen_.at(column, row) = screen_.at(column, row + 1);
    }
  }
  for (int column = window_.left; column <= window_.right; ++column) {
    screen_.Put(column, window_.bottom, {U' ', attr_});
  }
}

void Console::ScrollUp() {
  // DeleteRow starts at the cursor's row, so the cursor is lent to the top row and then put back.
  int saved_row = cursor_row_;
  cursor_row_ = window_.top;
  DeleteRow();
  cursor_row_ = saved_row;
}

void Console::NewLine() {
  // The column stays as it is; callers that wrap set it to the left edge themselves.
  if (cursor_row_ < window_.bottom) {
    ++cursor_row_;
  } else {
    ScrollUp();
  }
}

void Console::WriteChar(char c) {
  switch (c) {
    case 7:
      terminal_.Bell();
      return;
    case 8:
      cursor_column_ = std::max(cursor_column_ - 1, window_.left);
      return;
    case 10:
      NewLine();
      return;
    case 13:
      cursor_column_ = window_.left;
      return;
    default:
      break;
  }
  WriteGlyph(UnicodeOfGlyph(static_cast<Cp437Byte>(c)));
}

void Console::WriteGlyph(char32_t c, const std::array<char32_t, kMaxMarks>& marks) {
  // In a window one column wide a wide character counts as narrow, as its two halves could never
  // share a row.
  int width = CodePointWidth(c) == 2 && window_.width() >= 2 ? 2 : 1;
  if (width == 2 && cursor_column_ == window_.right) {
    // Half a character is never shown: it goes whole to the next row.
    cursor_column_ = window_.left;
    NewLine();
  }
  for (int half = 0; half < width; ++half) {
    screen_.Put(cursor_column_, cursor_row_,
                half == 0 ? Cell{c, attr_, marks} : Cell{kWideRightHalf, attr_});
    // Wrapping happens as soon as the last column is filled, so a character in the bottom right
    // cell scrolls the window at once.
    if (cursor_column_ < window_.right) {
      ++cursor_column_;
    } else {
      cursor_column_ = window_.left;
      NewLine();
    }
  }
}

void Console::WriteColumns(const std::vector<RowColumn>& columns) {
  for (const RowColumn& column : columns) {
    // WriteGlyph draws the right half itself, so the placeholder for it is skipped.
    if (column.shown != kWideRightHalf) {
      WriteGlyph(column.shown, column.marks);
    }
  }
}

void Console::WriteText(std::string_view text) { WriteColumns(TextColumns(text, typing_utf8_)); }

int Console::TextWidth(std::string_view text) const {
  return static_cast<int>(TextColumns(text, typing_utf8_).size());
}

void Console::Write(std::string_view text) {
  for (char c : text) {
    WriteChar(c);
  }
}

void Console::Present() {
  present_due_known_ = false;
  terminal_.Present(screen_, cursor());
  last_present_ms_ = terminal_.NowMs();
}

Event Console::ReadEvent() {
  Present();
  const Event event = terminal_.ReadEvent();
  if (event.is_key() && event.key.ch == key::kCtrlBreak) {
    throw ProgramExit{kInterruptedExitCode};
  }
  if (event.kind == Event::Kind::kResize) {
    // Done before the event is returned, so the caller already finds the new size when it redraws.
    FollowTerminalSize();
  }
  return event;
}

void Console::FollowTerminalSize() {
  const int old_rows = screen_.rows();
  const int old_columns = screen_.columns();
  const int rows = terminal_.Rows();
  const int columns = Screen::ColumnsFor(terminal_.Columns());
  if ((rows == old_rows && columns == old_columns) || rows < 1) {
    return;
  }
  screen_.SetSize(rows, columns);
  // A window out to the last row or column follows it; any other keeps its place, cut to the
  // screen.
  TextWindow window = window_;
  // From 25 rows to 30, a window over rows 1-25 grows to 1-30 and one over 5-10 stays; at 8 rows
  // the latter becomes 5-8.
  if (window.bottom == old_rows || window.bottom > rows) {
    window.bottom = rows;
  }
  if (window.right == old_columns || window.right > columns) {
    window.right = columns;
  }
  // Nothing of the window is left, as with rows 10-12 on a screen cut to 8, so the whole screen
  // replaces it.
  if (window.top > window.bottom || window.left > window.right) {
    window = {1, 1, columns, rows};
  }
  window_ = window;
  cursor_row_ = std::clamp(cursor_row_, window.top, window.bottom);
  cursor_column_ = std::clamp(cursor_column_, window.left, window.right);
}

bool Console::PresentDue() {
  present_due_ = terminal_.NowMs() - last_present_ms_ >= kPresentIntervalMs;
  present_due_known_ = true;
  return present_due_;
}

bool Console::KeyWaiting() {
  // A scan asks PresentDue right before; the clock is read once a line.
  bool due = present_due_known_ ? present_due_ : PresentDue();
  // The answer serves one call; without a new PresentDue the next call reads the clock itself.
  present_due_known_ = false;
  if (due) {
    Present();
  }
  return terminal_.KeyWaiting();
}

void Console::Delay(int ms) {
  Present();
  terminal_.Delay(ms);
}

}  // namespace velmorax
