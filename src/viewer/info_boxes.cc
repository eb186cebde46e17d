/*
 * Shows fixed texts in a box over the screen and waits for a key. Both entry points hand their
 * lines to one helper, which builds, shows and closes the box, and they differ in what becomes of
 * the key that closed it.
 */
#include "viewer/info_boxes.h"

#include <array>
#include <string_view>

#include "ui/menu_box.h"

namespace velmorax {
namespace {

constexpr auto kCautionLines = std::to_array<std::string_view>({
    "   *** IMPORTANT CAUTION *** ",
    "The information contained in this",
    " ",
    "database is provided for your    ",
    "education and enrichment. It should   ",
    " ",
    "NOT be relied upon for personal     ",
    "diagnosis, treatment, or any other  ",
    "medical purpose.                    ",
    "                                ",
    " ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    " ",
    "Always ask your doctor or other ",
    "health provider.   PRESS ANY KEY.......",
    " ",
});

// KeyDocsTest looks in the shown box for the name and a colon, as in "F8:", of each function key
// in the viewer's table, and for "Alt-X:".
constexpr auto kHelpLines = std::to_array<std::string_view>({
    "         VELMORAX HELP",
    " ",
    " ESC:  Toggle VELMORAX menu bar",
    " 0..9: Scroll steadily at given rate",
    " F1:  Help",
    " F2:  Chapter Find",
    " F3:  Keyword Find",
    " F4:  Bookmark Find",
    " F5:  Text Find",
    " F6:  Repeat Last Keyword or Text Find",
    " F7:  Add Chapter (no prompts)",
    " F8:  Jump to Next Chapter Heading",
    " ",
    " Alt-X: Quit",
    " ",
    " Shift-F1",
    " thru   : Set Corresponding Bookmark",
    " Shift-F10",
    " ",
    " Alt-F1",
    " thru   : Jump to Corresponding Bookmark",
    " Alt-F10",
});

// x counts from the left of an 80-column screen; at 120 columns, 20 becomes 20 + (120 - 80) / 2 =
// 40.
template <std::size_t N>
DosKey ShowUntilKey(UiKit& ui, const std::array<std::string_view, N>& lines, int x, int y) {
  const Attr attr = ui.console.attr();
  MenuBox box;
  InitTextBox(box);
  for (std::string_view line : lines) {
    AddLine(line, box);
  }
  // Centred on a screen wider than 80 columns as on one of 80.
  ShowTextBox(ui, x + (ui.console.screen().columns() - Screen::kColumns) / 2, y, box);
  RunEvents(ui, box);
  // Copied out while the box is still open, so the result does not hang on what closing does to
  // it.
  const DosKey key = box.last_key;
  CloseBox(ui, box);
  ui.console.SetAttr(attr);
  return key;
}

}  // namespace

// The closing key is dropped here, so it does not also act on the page.
void ShowCaution(UiKit& ui) { ShowUntilKey(ui, kCautionLines, 20, 3); }

std::optional<DosKey> ShowHelp(UiKit& ui) {
  const DosKey key = ShowUntilKey(ui, kHelpLines, 20, 2);
  // A zero ch marks an extended key; Space has a character, so it only closes the box.
  return key.ch == 0 ? std::optional<DosKey>(key) : std::nullopt;
}

}  // namespace velmorax
