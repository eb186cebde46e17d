#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen.h"
#include "platform/terminal.h"

namespace velmorax {

// What a terminal understands, as its terminal description spells it: empty strings and null
// functions for what it lacks. Rows and columns count from 0.
struct TerminalStrings {
  std::function<std::string(int row, int column)> move_to;            // cup
  std::function<std::string(int top, int bottom)> set_scroll_region;  // csr, both rows inside
  std::function<std::string(int colour)> foreground;                  // setaf
  std::function<std::string(int colour)> background;                  // setab
  int colours = 0;
  std::string reset;            // sgr0
  std::string default_colours;  // op
  std::string bold;
  std::string underline;  // smul
  std::string reverse;
  std::string clear_screen;            // clear, which also homes the cursor
  std::string clear_to_end_of_row;     // el
  bool clear_uses_background = false;  // bce: what el clears takes the current background
  std::string carriage_return;         // cr
  std::string cursor_down;             // cud1
  std::string scroll_forward;          // ind, at the bottom row of the scroll region
  std::string scroll_reverse;          // ri, at its top row
  std::string line_drawing_on;         // smacs
  std::string line_drawing_off;        // rmacs
  std::string
      line_drawing_chars;    // acsc: pairs of a VT100 letter and what the terminal draws it with
  std::string hide_cursor;   // civis
  std::string show_cursor;   // cnorm
  bool auto_margin = false;  // am: writing the last column moves the cursor on
  bool wrap_is_delayed = false;  // xenl: ... only with the next character
  std::string margin_off;        // rmam
  std::string margin_on;         // smam
};

// Brings a terminal from what it shows to a screen of cells with as few bytes as it can: only
// cells that change are written, a text that moved up or down is scrolled by the terminal
// itself within a scroll region (kept from one update to the next), rows end with a clear where
// they end in blanks, and every update ends in the terminal's default attributes, so that
// whatever else writes to it meets a plain terminal.
//
// Looks: the 16 VGA colours as terminal colours (bright ones as bold where it has only 8); on a
// terminal without colours, reverse video where the background is brighter than the foreground
// and for the highlight, bold for the bright foregrounds 8..15. Code-page-437 glyphs as Unicode
// when the locale is UTF-8, else frames in the terminal's line-drawing characters and the rest as
// ASCII stand-ins. Overstruck document text in bold and underlined, as far as the terminal can.
class ScreenPainter {
 public:
  ScreenPainter(TerminalStrings strings, bool unicode);

  // The terminal's size, which clips the screen; what it shows is unknown from then on.
  void SetSize(int rows, int columns);
  // What the terminal shows is unknown (it was resized, or given to another program): the next
  // update clears it and writes everything.
  void Forget();
  // The attribute that shows in reverse video on a terminal without colours.
  void SetHighlight(Attr attr) { highlight_ = attr; }

  // The bytes that make the terminal show screen and cursor.
  std::string Paint(const Screen& screen, const CursorState& cursor);
  // The bytes that give the terminal back: default attributes, the whole screen to scroll, the
  // cursor shown at the start of the bottom row. What it shows is unknown afterwards.
  std::string Leave();

 private:
  struct Style {
    int foreground = -1;  // a terminal colour, -1 for the terminal's default
    int background = -1;
    bool bold = false;
    bool underline = false;
    bool reverse = false;
    bool line_drawing = false;
    friend bool operator==(const Style&, const Style&) = default;
  };
  struct Shown {
    char32_t ch = ' ';  // a code point, or in line drawing the terminal's letter
    Style style;
    std::array<char32_t, kMaxMarks> marks{};
  };
  static constexpr char32_t kUnknown = 0xFFFFFFFF;  // a cell nothing was written to

  static bool SameLook(const Shown& a, const Shown& b);
  // The bytes of a cell's character with its marks; none for the second half of a wide one.
  static void AppendShown(const Shown& cell, std::string& out);
  Shown Render(const Cell& cell) const;
  // The wanted cells of a row from the screen's, a wide character shown only where both its
  // halves are (a window restored over one half leaves the other).
  void RenderRow(const Screen& screen, int row, int columns);
  // How many cells of the wanted row differ from those of shown.
  int Differences(int wanted_row, const Shown* shown) const;
  // Whether a line feed in row would scroll (or might: the region is not known).
  bool LineFeedScrolls(int row) const;
  void ClearAll();
  void Scroll();
  // Scrolls rows top..bottom by lines (up when positive); the rows that come in take incoming.
  void ScrollRegion(int top, int bottom, int lines, const Style& incoming);
  void SetScrollRegion(int top, int bottom);
  void PaintRow(int row);
  void MoveTo(int row, int column);
  // Moves along the row by writing again the unchanged cells up to column where that is shorter.
  void MoveAlong(int row, int column);
  void SetStyle(const Style& style);
  void ResetStyle();
  // Writes a character, a wide one (its second half at the next column) in both columns.
  void Put(const Shown& cell, int width);
  // Appends bytes; attribute sequences that follow each other are joined into one.
  void Emit(std::string_view bytes);

  TerminalStrings strings_;
  bool unicode_;
  bool colour_ = false;
  bool bright_colours_ = false;
  bool keep_scroll_region_ = false;
  std::array<char, 128> line_drawing_{};  // the terminal's letter for each VT100 letter, or 0
  std::optional<Attr> highlight_;
  int rows_ = 0;
  int columns_ = 0;
  // What the terminal shows and its state, as far as known.
  bool known_ = false;
  std::vector<Shown> shown_;
  std::vector<Shown> wanted_;
  Style style_;
  bool style_known_ = false;
  int cursor_row_ = 0;
  int cursor_column_ = 0;
  bool cursor_known_ = false;
  std::optional<bool> cursor_visible_;
  std::optional<std::pair<int, int>> region_;
  std::string out_;
  std::size_t sgr_start_ = std::string::npos;  // where the attribute sequence at the end starts
};

}  // namespace velmorax
