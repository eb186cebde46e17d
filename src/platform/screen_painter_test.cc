#include "platform/screen_painter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/glyphs.h"
#include "platform/utf8.h"

namespace velmorax {
namespace {

// xterm's strings, as its terminal description gives them (without the padding).
TerminalStrings Xterm(int colours = 256) {
  TerminalStrings t;
  t.move_to = [](int row, int column) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
  };
  t.set_scroll_region = [](int top, int bottom) {
    return "\x1b[" + std::to_string(top + 1) + ";" + std::to_string(bottom + 1) + "r";
  };
  t.foreground = [](int c) { return "\x1b[" + std::to_string(c < 8 ? 30 + c : 82 + c) + "m"; };
  t.background = [](int c) { return "\x1b[" + std::to_string(c < 8 ? 40 + c : 92 + c) + "m"; };
  t.colours = colours;
  t.reset = "\x1b(B\x1b[m";
  t.default_colours = "\x1b[39;49m";
  t.bold = "\x1b[1m";
  t.underline = "\x1b[4m";
  t.reverse = "\x1b[7m";
  t.clear_screen = "\x1b[H\x1b[2J";
  t.clear_to_end_of_row = "\x1b[K";
  t.clear_uses_background = true;
  t.carriage_return = "\r";
  t.cursor_down = "\n";
  t.scroll_forward = "\n";
  t.scroll_reverse = "\x1bM";
  t.line_drawing_on = "\x1b(0";
  t.line_drawing_off = "\x1b(B";
  t.line_drawing_chars = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  t.hide_cursor = "\x1b[?25l";
  t.show_cursor = "\x1b[?12l\x1b[?25h";
  t.auto_margin = true;
  t.wrap_is_delayed = true;
  t.margin_off = "\x1b[?7l";
  t.margin_on = "\x1b[?7h";
  return t;
}

// A terminal that does what the painter's strings above say, cell by cell.
class Emulator {
 public:
  struct Look {
    std::string text = " ";
    int fg = -1;
    int bg = -1;
    bool bold = false;
    bool underline = false;
    bool reverse = false;
    bool line_drawing = false;
  };

  Emulator(int rows, int columns, bool delayed_wrap)
      : rows_(rows), columns_(columns), delayed_wrap_(delayed_wrap), bottom_(rows - 1) {
    cells_.assign(static_cast<std::size_t>(rows * columns), Look{});
  }

  const Look& at(int row, int column) const {
    return cells_[static_cast<std::size_t>(row * columns_ + column)];
  }
  bool cursor_visible() const { return cursor_visible_; }
  int row() const { return row_; }
  int column() const { return column_; }
  std::pair<int, int> region() const { return {top_, bottom_}; }
  // Whether the attributes are the defaults, as after every update.
  bool plain() const {
    return pen_.fg == -1 && pen_.bg == -1 && !pen_.bold && !pen_.underline && !pen_.reverse;
  }

  void Feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1B) {
        i = Escape(bytes, i + 1);
      } else if (b == '\r') {
        column_ = 0;
        wrap_pending_ = false;
        ++i;
      } else if (b == '\n') {
        LineFeed();
        ++i;
      } else {
        ASSERT_GE(b, 0x20) << "control byte " << int{b};
        const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        Print(std::string(bytes.substr(i, length)));
        i += length;
      }
    }
  }

 private:
  Look& cell(int row, int column) {
    return cells_[static_cast<std::size_t>(row * columns_ + column)];
  }
  Look Blank() const { return {.bg = pen_.bg}; }

  void LineFeed() {
    wrap_pending_ = false;
    if (row_ == bottom_) {
      for (int r = top_; r < bottom_; ++r) {
        for (int c = 0; c < columns_; ++c) {
          cell(r, c) = cell(r + 1, c);
        }
      }
      for (int c = 0; c < columns_; ++c) {
        cell(bottom_, c) = Blank();
      }
    } else if (row_ < rows_ - 1) {
      ++row_;
    }
  }

  void ReverseIndex() {
    if (row_ == top_) {
      for (int r = bottom_; r > top_; --r) {
        for (int c = 0; c < columns_; ++c) {
          cell(r, c) = cell(r - 1, c);
        }
      }
      for (int c = 0; c < columns_; ++c) {
        cell(top_, c) = Blank();
      }
    } else if (row_ > 0) {
      --row_;
    }
  }

  void Print(const std::string& text) {
    if (wrap_pending_ && margin_) {
      column_ = 0;
      LineFeed();
    }
    const int width = CodePointWidth(DecodeUtf8At(text, 0).code_point);
    if (width == 0 && column_ > 0) {  // a combining mark joins the character before it
      cell(row_, column_ - 1).text += text;
      return;
    }
    wrap_pending_ = false;
    Look look = pen_;
    look.text = pen_.line_drawing ? "acs:" + text : text;
    cell(row_, column_) = look;
    if (width == 2 && column_ < columns_ - 1) {
      look.text.clear();  // the second half of a wide character
      cell(row_, ++column_) = look;
    }
    if (column_ < columns_ - 1) {
      ++column_;
    } else if (margin_) {
      if (delayed_wrap_) {
        wrap_pending_ = true;
      } else {
        column_ = 0;
        LineFeed();
      }
    }
  }

  void Sgr(const std::vector<int>& numbers) {
    for (int n : numbers) {
      if (n == 0) {
        const bool line_drawing = pen_.line_drawing;
        pen_ = Look{};
        pen_.line_drawing = line_drawing;
      } else if (n == 1) {
        pen_.bold = true;
      } else if (n == 4) {
        pen_.underline = true;
      } else if (n == 7) {
        pen_.reverse = true;
      } else if (n >= 30 && n <= 37) {
        pen_.fg = n - 30;
      } else if (n >= 90 && n <= 97) {
        pen_.fg = n - 82;
      } else if (n >= 40 && n <= 47) {
        pen_.bg = n - 40;
      } else if (n >= 100 && n <= 107) {
        pen_.bg = n - 92;
      } else if (n == 39) {
        pen_.fg = -1;
      } else if (n == 49) {
        pen_.bg = -1;
      } else {
        ADD_FAILURE() << "attribute " << n;
      }
    }
  }

  // After Esc at i: the sequence, carried out; where the next byte is.
  std::size_t Escape(std::string_view bytes, std::size_t i) {
    if (bytes.substr(i, 2) == "(0" || bytes.substr(i, 2) == "(B") {
      pen_.line_drawing = bytes[i + 1] == '0';
      return i + 2;
    }
    if (bytes.substr(i, 1) == "M") {
      ReverseIndex();
      return i + 1;
    }
    EXPECT_EQ(bytes.substr(i, 1), "[");
    std::size_t end = i + 1;
    while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) {
      ++end;
    }
    const std::string parameters(bytes.substr(i + 1, end - i - 1));
    const char final_byte = bytes[end];
    std::vector<int> numbers;
    if (!parameters.empty() && parameters[0] != '?') {
      std::size_t from = 0;
      for (std::size_t semicolon; (semicolon = parameters.find(';', from)) != std::string::npos;
           from = semicolon + 1) {
        numbers.push_back(semicolon == from ? 0 : std::stoi(parameters.substr(from)));
      }
      numbers.push_back(from == parameters.size() ? 0 : std::stoi(parameters.substr(from)));
    }
    wrap_pending_ = false;
    if (parameters == "?25") {
      cursor_visible_ = final_byte == 'h';
    } else if (parameters == "?7") {
      margin_ = final_byte == 'h';
    } else if (parameters == "?12") {
      // the cursor's blinking
    } else if (final_byte == 'm') {
      Sgr(numbers.empty() ? std::vector<int>{0} : numbers);
    } else if (final_byte == 'H') {
      row_ = numbers.empty() ? 0 : numbers[0] - 1;
      column_ = numbers.size() < 2 ? 0 : numbers[1] - 1;
      EXPECT_TRUE(row_ >= 0 && row_ < rows_ && column_ >= 0 && column_ < columns_);
    } else if (final_byte == 'r') {
      top_ = numbers[0] - 1;
      bottom_ = numbers[1] - 1;
      row_ = column_ = 0;
    } else if (final_byte == 'K') {
      for (int c = column_; c < columns_; ++c) {
        cell(row_, c) = Blank();
      }
    } else if (final_byte == 'J' && numbers == std::vector{2}) {
      cells_.assign(cells_.size(), Blank());
    } else {
      ADD_FAILURE() << "sequence " << parameters << final_byte;
    }
    return end + 1;
  }

  int rows_;
  int columns_;
  bool delayed_wrap_;
  std::vector<Look> cells_;
  Look pen_;
  int row_ = 0;
  int column_ = 0;
  int top_ = 0;
  int bottom_;
  bool wrap_pending_ = false;
  bool margin_ = true;
  bool cursor_visible_ = true;
};

std::string Utf8(char32_t c) {
  std::string bytes;
  AppendUtf8(c, bytes);
  return bytes;
}

constexpr int kVgaToTerminal[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The emulated terminal shows every cell of the screen (as far as it reaches) as a 256-colour
// terminal in a UTF-8 locale shows it, and the rest blank.
void ExpectShowsInColour(const Emulator& terminal, const Screen& screen, int rows, int columns) {
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const Emulator::Look& look = terminal.at(row, column);
      if (row >= screen.rows() || column >= screen.columns()) {
        ASSERT_EQ(look.text, " ") << row << "," << column;
        ASSERT_EQ(look.bg, -1) << row << "," << column;
        continue;
      }
      const Cell& cell = screen.at(column + 1, row + 1);
      const int fg = cell.attr & 15;
      ASSERT_EQ(look.text, Utf8(cell.ch)) << row << "," << column;
      ASSERT_EQ(look.bg, kVgaToTerminal[(cell.attr >> 4) & 7]) << row << "," << column;
      if (look.text != " ") {
        ASSERT_EQ(look.fg, kVgaToTerminal[fg & 7] + (fg & 8)) << row << "," << column;
        ASSERT_FALSE(look.bold || look.reverse) << row << "," << column;
      }
    }
  }
}

constexpr Attr kText = 0x1F;    // white on blue
constexpr Attr kMarker = 0x1E;  // yellow on blue
constexpr Attr kStatus = 0x71;  // blue on light grey

// The viewer at line `top` of a document whose line n is "line n" and some words: a title row,
// text rows, the marker at the end of the current line's row, and the status line.
Screen Viewer(int top, int rows = 25) {
  Screen screen(rows);
  for (int column = 1; column <= 80; ++column) {
    screen.at(column, 1) = {' ', 0x70};
    screen.at(column, rows) = {' ', kStatus};
  }
  WriteCells(screen, 2, 1, "VELMORAX         ESC for Menu", 0x70, 80);
  WriteCells(screen, 3, rows, "LINE = " + std::to_string(top), kStatus, 80);
  for (int row = 2; row < rows; ++row) {
    const int n = top + row - 2;
    std::string text = "line " + std::to_string(n) + " of the text";
    text += std::string(static_cast<std::size_t>(n * 7 % 40), 'x');
    for (int column = 1; column <= 80; ++column) {
      screen.at(column, row) = {' ', kText};
    }
    WriteCells(screen, 1, row, text, kText, 79);
  }
  screen.at(80, 2) = {U'◄', kMarker};  // ◄
  return screen;
}

constexpr CursorState kHidden{1, 1, false};

TEST(ScreenPainterTest, ALineDownScrollsTheTextWithinItsRegionAndKeepsTheRegion) {
  ScreenPainter painter(Xterm(), true);
  painter.SetSize(25, 80);
  Emulator terminal(25, 80, true);
  terminal.Feed(painter.Paint(Viewer(1), kHidden));
  std::vector<std::size_t> sizes;
  for (int top = 2; top <= 6; ++top) {
    const std::string bytes = painter.Paint(Viewer(top), kHidden);
    terminal.Feed(bytes);
    ExpectShowsInColour(terminal, Viewer(top), 25, 80);
    EXPECT_EQ(terminal.region(), std::pair(1, 23));
    EXPECT_TRUE(terminal.plain());
    // Set once, then kept.
    EXPECT_EQ(bytes.find("\x1b[2;24r") != std::string::npos, top == 2) << top;
    sizes.push_back(bytes.size());
  }
  // A move of the cursor and a line feed, the marker, the new bottom row (its text and a clear),
  // the number in the status line, and the attributes back: no row written twice.
  for (std::size_t size : sizes) {
    EXPECT_LT(size, 130u);
  }
  // Back up: the terminal scrolls the other way.
  const std::string up = painter.Paint(Viewer(5), kHidden);
  terminal.Feed(up);
  ExpectShowsInColour(terminal, Viewer(5), 25, 80);
  EXPECT_NE(up.find("\x1bM"), std::string::npos);
  EXPECT_LT(up.size(), 130u);
  // Three lines at once, as a notch of the wheel moves.
  const std::string wheel = painter.Paint(Viewer(8), kHidden);
  terminal.Feed(wheel);
  ExpectShowsInColour(terminal, Viewer(8), 25, 80);
  EXPECT_LT(wheel.size(), 300u);
}

TEST(ScreenPainterTest, NothingChangedWritesNothing) {
  ScreenPainter painter(Xterm(), true);
  painter.SetSize(25, 80);
  painter.Paint(Viewer(1), kHidden);
  EXPECT_EQ(painter.Paint(Viewer(1), kHidden), "");
  // One cell: one move, its attributes, the glyph, the attributes back.
  Screen screen = Viewer(1);
  screen.at(40, 10) = {'#', 0x4E};
  EXPECT_EQ(painter.Paint(screen, kHidden), "\x1b[10;40H\x1b[93;41m#\x1b(B\x1b[m");
}

// Pages, scrolls by any number of rows, boxes drawn over part of the screen and taken away,
// single cells: whatever comes, the terminal shows the screen afterwards.
TEST(ScreenPainterTest, AnySequenceOfScreensShowsEachOne) {
  struct Variant {
    const char* name;
    int rows;
    int columns;
    bool delayed_wrap;
    bool margin_switch;
    bool scroll_region;
  };
  const Variant variants[] = {
      {"xterm", 25, 80, true, true, true},
      {"without delayed wrap", 25, 80, false, true, true},
      {"without a scroll region", 25, 80, true, true, false},
      {"a small terminal", 20, 60, false, true, true},
      {"a large terminal", 40, 100, true, false, true},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    TerminalStrings strings = Xterm();
    strings.wrap_is_delayed = v.delayed_wrap;
    if (!v.margin_switch) {
      strings.margin_off.clear();
      strings.margin_on.clear();
    }
    if (!v.scroll_region) {
      strings.set_scroll_region = nullptr;
    }
    ScreenPainter painter(strings, true);
    painter.SetSize(v.rows, v.columns);
    Emulator terminal(v.rows, v.columns, v.delayed_wrap);
    std::mt19937 random(7);
    int top = 1;
    for (int step = 0; step < 300; ++step) {
      const int what = static_cast<int>(random() % 6);
      if (what == 0) {
        top = static_cast<int>(random() % 500) + 1;
      } else if (what <= 3) {
        top = std::max(1, top + static_cast<int>(random() % 13) - 6);
      }
      Screen screen = Viewer(top);
      if (what == 4) {  // a box
        const int left = static_cast<int>(random() % 60) + 1;
        const int row = static_cast<int>(random() % 20) + 2;
        for (int r = row; r < row + 4; ++r) {
          WriteCells(screen, left, r, "\xb3 a box \xc4\xc4 \xb3", 0x70, 80);
        }
      }
      if (what == 5) {  // a blank page
        for (int row = 2; row < 25; ++row) {
          WriteCells(screen, 1, row, std::string(80, ' '), kText, 80);
        }
      }
      screen.at(80, 25) = {static_cast<Glyph>('0' + step % 10), kStatus};  // the last cell too
      terminal.Feed(painter.Paint(screen, kHidden));
      ASSERT_NO_FATAL_FAILURE(ExpectShowsInColour(terminal, screen, v.rows, v.columns))
          << "step " << step;
      ASSERT_TRUE(terminal.plain());
    }
  }
}

TEST(ScreenPainterTest, TheCursorHidesBeforeAnUpdateAndShowsAfterIt) {
  ScreenPainter painter(Xterm(), true);
  painter.SetSize(25, 80);
  Emulator terminal(25, 80, true);
  std::string bytes = painter.Paint(Viewer(1), kHidden);
  EXPECT_EQ(bytes.rfind("\x1b[?25l", 0), 0u);
  terminal.Feed(bytes);
  EXPECT_FALSE(terminal.cursor_visible());
  bytes = painter.Paint(Viewer(1), {12, 7, true});
  EXPECT_EQ(bytes, "\x1b[7;12H\x1b[?12l\x1b[?25h");
  terminal.Feed(bytes);
  EXPECT_TRUE(terminal.cursor_visible());
  EXPECT_EQ(std::pair(terminal.row(), terminal.column()), std::pair(6, 11));
  // Off the terminal: hidden.
  painter.SetSize(5, 80);
  EXPECT_EQ(painter.Paint(Viewer(1), {12, 7, true}).rfind("\x1b[?25l", 0), 0u);
}

TEST(ScreenPainterTest, LeavingGivesBackAPlainTerminalAndForgetsWhatItShows) {
  ScreenPainter painter(Xterm(), true);
  painter.SetSize(25, 80);
  Emulator terminal(25, 80, true);
  terminal.Feed(painter.Paint(Viewer(1), kHidden));
  terminal.Feed(painter.Paint(Viewer(2), kHidden));
  ASSERT_EQ(terminal.region(), std::pair(1, 23));
  terminal.Feed(painter.Leave());
  EXPECT_EQ(terminal.region(), std::pair(0, 24));
  EXPECT_TRUE(terminal.cursor_visible());
  EXPECT_TRUE(terminal.plain());
  EXPECT_EQ(std::pair(terminal.row(), terminal.column()), std::pair(24, 0));
  // Someone else wrote meanwhile; the next update clears and writes all.
  terminal.Feed("\x1b[5;5Hhello");
  const std::string again = painter.Paint(Viewer(2), kHidden);
  EXPECT_NE(again.find("\x1b[H\x1b[2J"), std::string::npos);
  terminal.Feed(again);
  ExpectShowsInColour(terminal, Viewer(2), 25, 80);
}

// Without colours: reverse where the background is the brighter colour, and for the highlight
// whatever its colours; bold for the bright foregrounds.
TEST(ScreenPainterTest, WithoutColoursTheHighlightShowsInReverse) {
  TerminalStrings strings = Xterm(0);
  strings.foreground = nullptr;
  strings.background = nullptr;
  strings.clear_uses_background = false;
  ScreenPainter painter(strings, true);
  painter.SetSize(25, 80);
  painter.SetHighlight(kMarker);
  Emulator terminal(25, 80, true);
  Screen screen = Viewer(1);
  WriteCells(screen, 6, 3, "found", kMarker, 80);
  WriteCells(screen, 1, 10, "plain", 0x07, 80);
  terminal.Feed(painter.Paint(screen, kHidden));
  struct Expected {
    int column;
    int row;
    bool reverse;
    bool bold;
  };
  for (Expected e : {Expected{1, 3, false, true},    // text, white on blue
                     Expected{6, 3, true, true},     // the highlight, yellow on blue
                     Expected{80, 2, true, true},    // the marker, in the highlight
                     Expected{4, 25, true, false},   // the status line, blue on light grey
                     Expected{1, 10, false, false},  // light grey on black
                     Expected{3, 1, true, false}}) {
    const Emulator::Look& look = terminal.at(e.row - 1, e.column - 1);
    EXPECT_EQ(look.reverse, e.reverse) << e.column << "," << e.row;
    EXPECT_EQ(look.bold, e.bold) << e.column << "," << e.row;
    EXPECT_EQ(look.fg, -1);
  }
  // A new highlight colour changes what shows.
  painter.SetHighlight(0x1C);
  terminal.Feed(painter.Paint(screen, kHidden));
  EXPECT_FALSE(terminal.at(2, 5).reverse);
}

// Eight colours: bright foregrounds as bold. A locale without UTF-8: frames in line drawing,
// the rest in ASCII.
TEST(ScreenPainterTest, EightColoursAndNoUnicode) {
  ScreenPainter painter(Xterm(8), false);
  painter.SetSize(25, 80);
  Emulator terminal(25, 80, true);
  Screen screen = Viewer(1);
  WriteCells(screen, 10, 5, "\xda\xc4\xbf\x11\x82", 0x70, 80);
  terminal.Feed(painter.Paint(screen, kHidden));
  EXPECT_EQ(terminal.at(4, 0).fg, 7);
  EXPECT_TRUE(terminal.at(4, 0).bold);
  EXPECT_EQ(terminal.at(4, 0).bg, 4);
  const char* const expected[] = {"acs:l", "acs:q", "acs:k"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(terminal.at(4, 9 + i).text, expected[i]);
  }
  EXPECT_EQ(terminal.at(4, 12).text, std::string(1, AsciiOfGlyph(UnicodeOfGlyph(0x11))));
  EXPECT_EQ(terminal.at(4, 13).text, std::string(1, AsciiOfGlyph(UnicodeOfGlyph(0x82))));
  EXPECT_FALSE(terminal.at(4, 13).line_drawing);
  EXPECT_TRUE(terminal.plain());
}

// Wide characters take both their columns in one write, marks join their character, and a half
// that lost its other half shows blank; changing either half writes the character again.
TEST(ScreenPainterTest, WideCharactersAndMarksShowWhole) {
  ScreenPainter painter(Xterm(), true);
  painter.SetSize(25, 80);
  Emulator terminal(25, 80, true);
  Screen screen = Viewer(1);
  auto put = [&screen](int column, char32_t ch, char32_t mark = 0) {
    screen.Put(column, 5, {ch, kText, {mark}});
  };
  auto text_from = [&terminal](int column, int count) {
    std::string text;
    for (int c = column; c < column + count; ++c) {
      text += "[" + terminal.at(4, c - 1).text + "]";
    }
    return text;
  };
  put(1, U'中');
  put(2, kWideRightHalf);
  put(3, U'e', U'\u0301');
  put(4, U'😀');
  put(5, kWideRightHalf);
  put(7, kWideRightHalf);  // no first half
  put(79, U'字');          // no second half
  terminal.Feed(painter.Paint(screen, kHidden));
  EXPECT_EQ(text_from(1, 7), "[中][][e\u0301][😀][][4][ ]");  // 4 of the text row
  EXPECT_EQ(text_from(79, 1), "[ ]");

  put(2, U'x');  // over the second half: the first goes blank
  put(4, U'字');
  put(5, kWideRightHalf);
  terminal.Feed(painter.Paint(screen, kHidden));
  EXPECT_EQ(text_from(1, 5), "[ ][x][e\u0301][字][]");
  EXPECT_EQ(screen.RowUtf8(5).substr(0, 8), " xe\u0301字");
}

// Overstruck document text: bold, underlined or both, blanks included, and plain again after.
TEST(ScreenPainterTest, EmphasisShowsInBoldAndUnderlinedAndGoesOffAfter) {
  ScreenPainter painter(Xterm(), true);
  painter.SetSize(25, 80);
  Emulator terminal(25, 80, true);
  Screen screen = Viewer(1);
  const std::uint8_t kEmphases[] = {kBold, kUnderline, kBold | kUnderline, 0, kUnderline};
  const char32_t kShown[] = {U'N', U'l', U's', U'x', U' '};
  for (int i = 0; i < 5; ++i) {
    screen.Put(76 + i, 3, {kShown[i], kText, {}, kEmphases[i]});
  }
  terminal.Feed(painter.Paint(screen, kHidden));
  for (int i = 0; i < 5; ++i) {
    const Emulator::Look& look = terminal.at(2, 75 + i);
    EXPECT_EQ(look.text, Utf8(kShown[i])) << i;
    EXPECT_EQ(look.bold, (kEmphases[i] & kBold) != 0) << i;
    EXPECT_EQ(look.underline, (kEmphases[i] & kUnderline) != 0) << i;
    EXPECT_EQ(look.fg, 15) << i;
  }
  EXPECT_TRUE(terminal.plain());
  // Once plain, the cells are written again without it.
  for (int i = 0; i < 5; ++i) {
    screen.Put(76 + i, 3, {kShown[i], kText});
  }
  terminal.Feed(painter.Paint(screen, kHidden));
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(terminal.at(2, 75 + i).bold || terminal.at(2, 75 + i).underline) << i;
  }
}

}  // namespace
}  // namespace velmorax
