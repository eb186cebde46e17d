#pragma once

#include <functional>
#include <vector>

#include "platform/console.h"
#include "platform/screen.h"

namespace velmorax {

// One saved rectangle of the screen with the console state of the moment it was saved.
struct SavedWindow {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // frame included, screen coordinates
  std::vector<Cell> buffer;            // rows top to bottom, each left to right
  bool has_buffer = false;             // false when the save found no memory
  int cursor_x = 1, cursor_y = 1;      // window-relative, at save time
  int saved_background = 0;            // attribute under the cursor div 16
  int saved_foreground = 7;            // attribute under the cursor mod 16
  TextWindow old_window;
  friend bool operator==(const SavedWindow&, const SavedWindow&) = default;
};

enum class FrameStyle {
  kSingle = 0,
  kDouble = 1,
  kDoubleHorizontal = 2,
  kDoubleVertical = 3,
  kBlank = 4
};

bool ValidRect(const Screen& screen, int x1, int y1, int x2, int y2);
// Returns whether the cells were saved; an invalid rectangle leaves the record unchanged.
bool SaveWindow(Console& console, int x1, int y1, int x2, int y2, SavedWindow& saved);
// Puts the cells back (when saved), then the text window, colours and cursor of the save.
bool RestoreWindow(Console& console, SavedWindow& saved);
// Whether the rectangle of rect lies on the screen and holds a frame (5 x 3 cells at least).
bool FrameFits(const Screen& screen, const SavedWindow& rect);
// Frames the rectangle of rect in the given colours and makes its interior, one blank column in
// from each side, the text window. A box off the screen or under 5 x 3 cells is not drawn.
void DrawFrame(Console& console, const SavedWindow& rect, int background, int foreground,
               FrameStyle style);
// Runs draw on a screen of at least bottom rows, so that a box reaching below the last row is
// saved and drawn whole and then cut at that row: what stays open keeps its place through a
// resize. Afterwards the text window is cut to the screen as well.
void DrawReaching(Console& console, int bottom, const std::function<void()>& draw);
// Paints a window-relative row; returns the previous attribute of its first cell (0 for a row
// outside the window, which is left alone).
Attr SetRowAttribute(Console& console, int row, Attr attr);

}  // namespace velmorax
