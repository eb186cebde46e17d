#include "platform/screen_painter.h"

#include <algorithm>
#include <utility>

#include "platform/glyphs.h"
#include "platform/utf8.h"

namespace velmorax {
namespace {

constexpr std::size_t kNone = std::string::npos;
// VGA colour order (blue first) to the terminal's (red first).
constexpr int kTerminalColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// Brightness of the VGA colours (ITU-R 601 luma of their RGB values), for terminals without
// colours.
constexpr int kLuma[16] = {0,  19,  100, 119, 51,  70,  101, 170,
                           85, 104, 185, 204, 136, 155, 236, 255};
// A text scrolls by a line, or by a few at once (a notch of the wheel is three); a larger move
// is a new page, written afresh.
constexpr int kMostScrolledRows = 12;
// What moving to the edge of the scroll region and scrolling cost, and what setting another
// region costs besides, counted in cells: a scroll must save more than these.
constexpr int kScrollCost = 10;
constexpr int kRegionCost = 8;

// Where an attribute sequence (Esc [, digits and semicolons, m) at the end of bytes starts.
std::size_t TrailingSgr(std::string_view bytes) {
  if (bytes.empty() || bytes.back() != 'm') {
    return kNone;
  }
  std::size_t i = bytes.size() - 1;
  while (i > 0 && ((bytes[i - 1] >= '0' && bytes[i - 1] <= '9') || bytes[i - 1] == ';')) {
    --i;
  }
  return i >= 2 && bytes[i - 1] == '[' && bytes[i - 2] == '\x1b' ? i - 2 : kNone;
}

}  // namespace

ScreenPainter::ScreenPainter(TerminalStrings strings, bool unicode)
    : strings_(std::move(strings)), unicode_(unicode) {
  colour_ = strings_.colours >= 8 && strings_.foreground && strings_.background;
  bright_colours_ = colour_ && strings_.colours >= 16;
  // Where writing the last column moves the cursor on at once, writing it in the bottom row of a
  // region would scroll the region: such a terminal gets the whole screen back after each scroll.
  keep_scroll_region_ = !strings_.auto_margin || strings_.wrap_is_delayed;
  const std::string& pairs = strings_.line_drawing_chars;
  for (std::size_t i = 0; i + 1 < pairs.size() && !strings_.line_drawing_on.empty(); i += 2) {
    const auto letter = static_cast<unsigned char>(pairs[i]);
    if (letter < line_drawing_.size()) {
      line_drawing_[letter] = pairs[i + 1];
    }
  }
}

void ScreenPainter::SetSize(int rows, int columns) {
  rows_ = std::max(rows, 0);
  columns_ = std::max(columns, 0);
  Forget();
}

void ScreenPainter::Forget() {
  known_ = false;
  style_known_ = false;
  cursor_known_ = false;
  cursor_visible_.reset();
  region_.reset();
}

std::string ScreenPainter::Paint(const Screen& screen, const CursorState& cursor) {
  out_.clear();
  sgr_start_ = kNone;
  if (rows_ == 0 || columns_ == 0) {
    return {};
  }
  const int rows = std::min(rows_, screen.rows());
  const int columns = std::min(columns_, screen.columns());
  wanted_.assign(static_cast<std::size_t>(rows_ * columns_), Shown{});
  for (int row = 0; row < rows; ++row) {
    RenderRow(screen, row, columns);
  }
  const bool show = cursor.visible && cursor.row >= 1 && cursor.row <= rows && cursor.column >= 1 &&
                    cursor.column <= columns;
  // Hidden before the update and shown after it, so that it never shows on its way.
  if (!show && cursor_visible_ != false) {
    Emit(strings_.hide_cursor);
    cursor_visible_ = false;
  }
  if (!known_) {
    ClearAll();
  }
  Scroll();
  for (int row = 0; row < rows_; ++row) {
    PaintRow(row);
  }
  if (!style_known_ || style_ != Style{}) {
    ResetStyle();
  }
  if (show) {
    MoveTo(cursor.row - 1, cursor.column - 1);
    if (cursor_visible_ != true) {
      Emit(strings_.show_cursor);
      cursor_visible_ = true;
    }
  }
  return std::exchange(out_, {});
}

std::string ScreenPainter::Leave() {
  out_.clear();
  sgr_start_ = kNone;
  if (rows_ > 0 && columns_ > 0) {
    ResetStyle();
    if (strings_.set_scroll_region && region_ != std::pair(0, rows_ - 1)) {
      SetScrollRegion(0, rows_ - 1);
    }
    MoveTo(rows_ - 1, 0);
  }
  Emit(strings_.show_cursor);
  Forget();
  return std::exchange(out_, {});
}

bool ScreenPainter::SameLook(const Shown& a, const Shown& b) {
  if (a.ch != b.ch || a.marks != b.marks) {
    return false;
  }
  // A blank shows nothing of its foreground.
  return a.style == b.style ||
         (a.ch == U' ' && !a.style.reverse && !b.style.reverse && !a.style.underline &&
          !b.style.underline && a.style.background == b.style.background);
}

void ScreenPainter::AppendShown(const Shown& cell, std::string& out) {
  AppendCellUtf8(cell.ch, cell.marks, out);
}

ScreenPainter::Shown ScreenPainter::Render(const Cell& cell) const {
  const int fg = cell.attr & 0x0F;
  const int bg = (cell.attr >> 4) & 0x07;
  Shown shown;
  if (colour_) {
    shown.style.foreground = kTerminalColour[fg & 7] + (bright_colours_ && fg >= 8 ? 8 : 0);
    shown.style.bold = !bright_colours_ && fg >= 8;
    shown.style.background = kTerminalColour[bg];
  } else {
    const bool highlight = highlight_ && (cell.attr & 0x7F) == (*highlight_ & 0x7F);
    shown.style.reverse = highlight || kLuma[bg] > kLuma[fg];
    shown.style.bold = fg >= 8;
  }
  shown.style.bold = shown.style.bold || (cell.emphasis & kBold) != 0;
  shown.style.underline = (cell.emphasis & kUnderline) != 0 && !strings_.underline.empty();
  if (unicode_) {
    shown.ch = cell.ch;
    shown.marks = cell.marks;
  } else if (cell.ch == kWideRightHalf) {
    shown.ch = U' ';
  } else if (const char letter = LineDrawingOfGlyph(cell.ch);
             letter != 0 && line_drawing_[static_cast<unsigned char>(letter)] != 0) {
    shown.ch = static_cast<unsigned char>(line_drawing_[static_cast<unsigned char>(letter)]);
    shown.style.line_drawing = true;
  } else {
    shown.ch = static_cast<unsigned char>(AsciiOfGlyph(cell.ch));
  }
  return shown;
}

void ScreenPainter::RenderRow(const Screen& screen, int row, int columns) {
  Shown* wanted = &wanted_[static_cast<std::size_t>(row * columns_)];
  for (int column = 0; column < columns; ++column) {
    wanted[column] = Render(screen.at(column + 1, row + 1));
  }
  for (int column = 0; column < columns; ++column) {
    const bool right_half = column + 1 < columns && wanted[column + 1].ch == kWideRightHalf;
    if (wanted[column].ch == kWideRightHalf) {
      wanted[column].ch = U' ';  // its first half is gone
    } else if (wanted[column].ch > 0x7F && CodePointWidth(wanted[column].ch) == 2) {
      if (right_half) {
        wanted[column + 1].style = wanted[column].style;
        ++column;
      } else {
        wanted[column] = {U' ', wanted[column].style};
      }
    }
  }
}

int ScreenPainter::Differences(int wanted_row, const Shown* shown) const {
  const Shown* wanted = &wanted_[static_cast<std::size_t>(wanted_row * columns_)];
  int count = 0;
  for (int column = 0; column < columns_; ++column) {
    count += SameLook(wanted[column], shown[column]) ? 0 : 1;
  }
  return count;
}

bool ScreenPainter::LineFeedScrolls(int row) const {
  return !region_ || row == region_->second || row == rows_ - 1;
}

void ScreenPainter::ClearAll() {
  ResetStyle();
  if (strings_.set_scroll_region) {
    SetScrollRegion(0, rows_ - 1);
  }
  const bool cleared = !strings_.clear_screen.empty();
  shown_.assign(static_cast<std::size_t>(rows_ * columns_), Shown{cleared ? U' ' : kUnknown, {}});
  Emit(strings_.clear_screen);
  cursor_known_ = cleared;
  cursor_row_ = 0;
  cursor_column_ = 0;
  known_ = true;
}

// Looks for the scroll that saves most: rows moved up or down by a few within a region, the rows
// that come in blank. A row saves the cells that then need not be written; the region saves the
// sum of its rows, less what the scroll costs.
void ScreenPainter::Scroll() {
  if (!strings_.set_scroll_region || strings_.scroll_forward.empty() ||
      strings_.scroll_reverse.empty()) {
    return;
  }
  auto row_of = [this](int row) { return &shown_[static_cast<std::size_t>(row * columns_)]; };
  auto at = [](std::vector<int>& v, int i) -> int& { return v[static_cast<std::size_t>(i)]; };
  const auto sums = static_cast<std::size_t>(rows_) + 1;
  std::vector<int> unchanged(sums, 0);  // cells to write if the row stays
  std::vector<int> fresh(sums, 0);      // sums of what rows save by coming in blank
  // Rows come in blank in the current background where the terminal clears so: let it be the
  // one most blanks of the screen have.
  Style incoming;
  if (strings_.clear_uses_background) {
    std::array<int, 17> blanks{};  // by background, the default last
    for (const Shown& cell : wanted_) {
      if (cell.ch == U' ' && !cell.style.reverse) {
        ++blanks[static_cast<std::size_t>(cell.style.background < 0 ? 16 : cell.style.background)];
      }
    }
    const auto most = std::max_element(blanks.begin(), blanks.end()) - blanks.begin();
    incoming.background = most == 16 ? -1 : static_cast<int>(most);
  }
  const std::vector<Shown> blank_row(static_cast<std::size_t>(columns_), Shown{U' ', incoming});
  int changed_rows = 0;
  for (int row = 0; row < rows_; ++row) {
    at(unchanged, row) = Differences(row, row_of(row));
    changed_rows += at(unchanged, row) > 0 ? 1 : 0;
    at(fresh, row + 1) = at(fresh, row) + at(unchanged, row) - Differences(row, blank_row.data());
  }
  if (changed_rows < 2) {
    return;
  }
  int best_saving = 0;
  int best_top = 0;
  int best_bottom = 0;
  int best_lines = 0;
  auto consider = [&](int top, int bottom, int lines, int saving) {
    const int cost = kScrollCost + (region_ == std::pair(top, bottom) ? 0 : kRegionCost);
    if (saving - cost > best_saving) {
      best_saving = saving - cost;
      best_top = top;
      best_bottom = bottom;
      best_lines = lines;
    }
  };
  std::vector<int> moved(sums, 0);  // sums of what rows save by taking the row n away
  for (int n = 1; n < rows_ && n <= kMostScrolledRows; ++n) {
    // Up: rows top..bottom-n take the rows n below them, rows bottom-n+1..bottom come in blank.
    for (int row = 0; row < rows_; ++row) {
      at(moved, row + 1) =
          at(moved, row) +
          (row + n < rows_ ? at(unchanged, row) - Differences(row, row_of(row + n)) : 0);
    }
    auto up = [&](int top, int bottom) {
      return at(moved, bottom - n + 1) - at(moved, top) + at(fresh, bottom + 1) -
             at(fresh, bottom - n + 1);
    };
    int lowest_at = 0;  // the top that saves most for the bottoms so far
    for (int bottom = n; bottom < rows_; ++bottom) {
      if (at(moved, bottom - n) <= at(moved, lowest_at)) {
        lowest_at = bottom - n;
      }
      consider(lowest_at, bottom, n, up(lowest_at, bottom));
    }
    if (region_ && region_->second - region_->first >= n) {
      consider(region_->first, region_->second, n, up(region_->first, region_->second));
    }
    // Down: rows top..top+n-1 come in blank, rows top+n..bottom take the rows n above them.
    for (int row = 0; row < rows_; ++row) {
      at(moved, row + 1) =
          at(moved, row) + (row >= n ? at(unchanged, row) - Differences(row, row_of(row - n)) : 0);
    }
    auto down = [&](int top, int bottom) {
      return at(fresh, top + n) - at(fresh, top) + at(moved, bottom + 1) - at(moved, top + n);
    };
    int highest_at = rows_ - 1;  // the bottom that saves most for the tops so far
    for (int top = rows_ - 1 - n; top >= 0; --top) {
      if (at(moved, top + n + 1) >= at(moved, highest_at + 1)) {
        highest_at = top + n;
      }
      consider(top, highest_at, -n, down(top, highest_at));
    }
    if (region_ && region_->second - region_->first >= n) {
      consider(region_->first, region_->second, -n, down(region_->first, region_->second));
    }
  }
  if (best_lines != 0) {
    ScrollRegion(best_top, best_bottom, best_lines, incoming);
  }
}

void ScreenPainter::ScrollRegion(int top, int bottom, int lines, const Style& incoming) {
  SetStyle(incoming);
  if (region_ != std::pair(top, bottom)) {
    SetScrollRegion(top, bottom);
  }
  auto row_of = [this](int row) { return shown_.begin() + row * columns_; };
  if (lines > 0) {
    MoveTo(bottom, 0);
    for (int i = 0; i < lines; ++i) {
      Emit(strings_.scroll_forward);
    }
    std::copy(row_of(top + lines), row_of(bottom + 1), row_of(top));
    std::fill(row_of(bottom + 1 - lines), row_of(bottom + 1), Shown{U' ', incoming});
  } else {
    MoveTo(top, 0);
    for (int i = 0; i < -lines; ++i) {
      Emit(strings_.scroll_reverse);
    }
    std::copy_backward(row_of(top), row_of(bottom + 1 + lines), row_of(bottom + 1));
    std::fill(row_of(top), row_of(top - lines), Shown{U' ', incoming});
  }
  if (!keep_scroll_region_) {
    SetScrollRegion(0, rows_ - 1);
  }
}

void ScreenPainter::SetScrollRegion(int top, int bottom) {
  Emit(strings_.set_scroll_region(top, bottom));
  region_ = std::pair(top, bottom);
  cursor_known_ = false;  // most terminals home the cursor
}

void ScreenPainter::PaintRow(int row) {
  const Shown* wanted = &wanted_[static_cast<std::size_t>(row * columns_)];
  Shown* shown = &shown_[static_cast<std::size_t>(row * columns_)];
  // From clear_from on, the row is blanks that one clear to its end makes.
  int clear_from = columns_;
  const Shown& end = wanted[columns_ - 1];
  if (!strings_.clear_to_end_of_row.empty() && end.ch == U' ' && !end.style.reverse &&
      !end.style.underline && !end.style.line_drawing && (end.style.background < 0 || strings_.clear_uses_background)) {
    clear_from = columns_ - 1;
    while (clear_from > 0 && SameLook(wanted[clear_from - 1], end)) {
      --clear_from;
    }
  }
  // A terminal that scrolls as soon as the last cell is written needs its margin off for it.
  const bool corner_scrolls = row == rows_ - 1 && strings_.auto_margin && !strings_.wrap_is_delayed;
  for (int column = 0; column < columns_; ++column) {
    // A wide character changes with its second half.
    const int width = column + 1 < columns_ && wanted[column + 1].ch == kWideRightHalf ? 2 : 1;
    if (SameLook(wanted[column], shown[column]) &&
        (width == 1 || SameLook(wanted[column + 1], shown[column + 1]))) {
      column += width - 1;
      continue;
    }
    MoveAlong(row, column);
    if (column >= clear_from) {
      if (!SameLook(Shown{U' ', style_}, end)) {
        SetStyle(end.style);
      }
      Emit(strings_.clear_to_end_of_row);
      std::fill(shown + column, shown + columns_,
                Shown{U' ', {.background = end.style.background}});
      return;
    }
    const bool corner = corner_scrolls && column + width == columns_;
    if (corner && strings_.margin_off.empty()) {
      return;  // left as it is rather than scroll the screen
    }
    if (!SameLook(Shown{wanted[column].ch, style_}, wanted[column])) {
      SetStyle(wanted[column].style);
    }
    Emit(corner ? strings_.margin_off : std::string());
    Put(wanted[column], width);
    Emit(corner ? strings_.margin_on : std::string());
    std::copy(wanted + column, wanted + column + width, shown + column);
    column += width - 1;
  }
}

void ScreenPainter::MoveAlong(int row, int column) {
  if (cursor_known_ && cursor_row_ == row && cursor_column_ < column) {
    const Shown* wanted = &wanted_[static_cast<std::size_t>(row * columns_)];
    std::string gap;
    // A gap that starts inside a wide character cannot be written again.
    bool same_style = wanted[cursor_column_].ch != kWideRightHalf;
    for (int c = cursor_column_; c < column && same_style; ++c) {
      same_style = SameLook(wanted[c], Shown{wanted[c].ch, style_});
      AppendShown(wanted[c], gap);
    }
    if (same_style && gap.size() < strings_.move_to(row, column).size()) {
      Emit(gap);
      cursor_column_ = column;
      return;
    }
  }
  MoveTo(row, column);
}

void ScreenPainter::MoveTo(int row, int column) {
  if (cursor_known_ && cursor_row_ == row && cursor_column_ == column) {
    return;
  }
  const std::string& cr = strings_.carriage_return;
  if (cursor_known_ && column == 0 && !cr.empty() && cursor_row_ == row) {
    Emit(cr);
  } else if (cursor_known_ && column == 0 && !cr.empty() && !strings_.cursor_down.empty() &&
             cursor_row_ + 1 == row && !LineFeedScrolls(cursor_row_)) {
    Emit(cr);
    Emit(strings_.cursor_down);
  } else {
    Emit(strings_.move_to(row, column));
  }
  cursor_row_ = row;
  cursor_column_ = column;
  cursor_known_ = true;
}

void ScreenPainter::SetStyle(const Style& style) {
  if (style_known_ && style == style_) {
    return;
  }
  // Attributes go off only all together, and the default colours come only with that.
  if (!style_known_ || (style_.bold && !style.bold) || (style_.underline && !style.underline) ||
      (style_.reverse && !style.reverse) ||
      (style_.foreground >= 0 && style.foreground < 0) ||
      (style_.background >= 0 && style.background < 0)) {
    ResetStyle();
  }
  if (style.bold && !style_.bold) {
    Emit(strings_.bold);
  }
  if (style.underline && !style_.underline) {
    Emit(strings_.underline);
  }
  if (style.reverse && !style_.reverse) {
    Emit(strings_.reverse);
  }
  if (style.foreground != style_.foreground) {
    Emit(strings_.foreground(style.foreground));
  }
  if (style.background != style_.background) {
    Emit(strings_.background(style.background));
  }
  if (style.line_drawing != style_.line_drawing) {
    Emit(style.line_drawing ? strings_.line_drawing_on : strings_.line_drawing_off);
  }
  style_ = style;
}

void ScreenPainter::ResetStyle() {
  const std::string& reset = strings_.reset;
  const std::string& off = strings_.line_drawing_off;
  if ((!style_known_ || style_.line_drawing) && !off.empty() && reset.find(off) == kNone) {
    Emit(off);
  }
  Emit(reset);
  // Attribute 0 also means the default colours; a reset without it needs them said.
  if (colour_ && reset.find("\x1b[m") == kNone && reset.find("\x1b[0m") == kNone) {
    Emit(strings_.default_colours);
  }
  style_ = Style{};
  style_known_ = true;
}

void ScreenPainter::Put(const Shown& cell, int width) {
  std::string bytes;
  AppendShown(cell, bytes);
  Emit(bytes);
  cursor_column_ += width;
  // At the last column the cursor waits for the next character, or went on already.
  cursor_known_ = cursor_column_ < columns_;
}

void ScreenPainter::Emit(std::string_view bytes) {
  if (bytes.empty()) {
    return;
  }
  const std::size_t sgr = TrailingSgr(bytes);
  if (sgr == 0 && sgr_start_ != kNone) {
    auto parameters = [](std::string_view sequence) {
      const std::string_view p = sequence.substr(2, sequence.size() - 3);
      return std::string(p.empty() ? "0" : p);
    };
    const std::string joined = "\x1b[" + parameters(std::string_view(out_).substr(sgr_start_)) +
                               ";" + parameters(bytes) + "m";
    out_.replace(sgr_start_, kNone, joined);
    return;
  }
  const std::size_t at = out_.size();
  out_ += bytes;
  sgr_start_ = sgr == kNone ? kNone : at + sgr;
}

}  // namespace velmorax
