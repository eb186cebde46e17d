#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"
#include "platform/short_string.h"
#include "ui/event_loop.h"
#include "ui/ui_kit.h"
#include "ui/windows.h"

namespace velmorax {

// The text of one item: what a line of a box can hold on an 80-column screen (frame, blank, text,
// spare column, blank, frame). Menu items are cut to 40 characters; only pick-list entries (long
// file names) use the rest.
using MenuItem = ShortString<75>;

enum class MenuKind : std::uint8_t { kBar = 0, kPullDown = 1, kPickList = 2, kTextBox = 3 };

// The one record behind the menu bar, pull-down menus, pick lists and text boxes: a framed box
// of up to 23 one-line items that remembers the screen under it. From its opening to CloseBox it
// is among what is open on the screen, drawn again from its items whenever the screen is; while
// a selection runs it takes the events.
struct MenuBox : Component {
  static constexpr int kMaxItems = 23;
  static constexpr std::size_t kItemLimit = 40;  // what SetItem and AddLine keep of a text

  SavedWindow window;  // the rectangle, frame included, and the screen under it
  int count = 0;       // highest item in use (a pick list: its visible rows)
  int width = 0;       // text columns
  int min_width = 0;   // text columns at least, for a pull-down whose texts change
  bool saved = false;  // the screen under the box was saved; only then does closing restore it
  bool drawn = false;  // cleared by a caller to make the next selection redraw the box
  int left = 1;        // column asked for; on the bar, where the highlighted entry starts
  int top = 1;         // row asked for; on the bar, its row
  std::array<MenuItem, kMaxItems + 1> items;  // 0 is the bar's title
  MenuKind kind = MenuKind::kPullDown;
  // The items are UTF-8 (texts of a UTF-8 document, names in a UTF-8 locale), not one
  // code-page-437 glyph a byte; widths count their columns.
  bool utf8_items = false;
  int selected = 1;
  // The key that ended the last selection, a character upper-cased; a space after a choice by
  // first letter.
  DosKey last_key = Plain(' ');
  int choice = 0;        // what the last selection chose; 0 for none
  OpenEntry open_entry;  // among what is open, from its opening to CloseBox
  // Fits the box to the screen before it is drawn again after a resize (a pick list: its rows).
  std::function<void(UiKit&)> refit;

  // The frame, the items and the highlighted item (the bar: its entries), where the box fits.
  void Draw(UiKit& ui) override;
  void Hide(UiKit& ui) override;
  void Redraw(UiKit& ui) override;
  // One step of a selection.
  Reply OnEvent(UiKit& ui, const Event& event) override;
};

// Empties the box and places it at (1, 1); kind, selected and last_key stay.
void InitTextBox(MenuBox& box);
// InitTextBox, then the first item selected.
void InitMenu(MenuBox& box);
void ClearItems(MenuBox& box);
// Appends a line; past 23 lines the last one is replaced.
void AddLine(std::string_view text, MenuBox& box);
void SetItem(int n, std::string_view text, MenuBox& box);
// count: the last non-empty item; width: the longest item, one more when that is the last, and
// at least min_width.
void UpdateBoxSize(MenuBox& box);
// Frames the box and writes each item into its row, cut at the right margin.
void DrawBoxAndItems(UiKit& ui, MenuBox& box);

// Frames the lines at column x, row y (moved left or up to stay on the screen) with the
// cursor hidden, until CloseBox. Returns whether the screen under it was saved.
bool ShowTextBox(UiKit& ui, int x, int y, MenuBox& box);

// Saves row 1 for the bar; nothing is drawn until SelectMenuBar.
bool OpenMenuBar(UiKit& ui, MenuBox& box);
// Draws the bar and lets the reader choose with Left, Right, a first letter or Enter: the
// entry's number, or 0 for Esc. The bar stays shown until CloseBox.
int SelectMenuBar(UiKit& ui, MenuBox& box);

// Places a pull-down at column x, row y and saves the screen under it; the first selection
// draws it.
bool OpenPullDown(UiKit& ui, int x, int y, MenuBox& box);
// A pull-down hanging from the parent's highlighted bar entry, or cascaded from the highlighted
// item of a parent pull-down.
bool OpenSubMenu(UiKit& ui, const MenuBox& parent, MenuBox& box);
// Lets the reader choose with Up, Down, a first letter or Enter: the item's number, or 0 when
// nothing was chosen: Esc, or for a pick list one of its edge keys (Up on the first row, Down on
// the last, PgUp, PgDn, Home, End, F1..F10), which last_key then holds. The box stays drawn, its
// interior the text window. A box without items answers 0 at once.
int SelectPullDown(UiKit& ui, MenuBox& box);
// Puts the screen under the box back (when saved); the items stay for the next opening.
void CloseBox(UiKit& ui, MenuBox& box);

// What choosing an item of a pull-down leads to.
enum class MenuStep : std::uint8_t {
  kStay,       // the pull-down stays for another choice
  kBackToBar,  // the pull-down closes; the bar (or the pull-down it cascades from) stays
  kCloseBar,   // the pull-down and the bar close: back to the document
};

// One item of a pull-down: its text, whose first character is its hot key, and what choosing it
// does. An item without an action (a separator line) does nothing.
struct PullDownItem {
  std::string label;
  std::function<MenuStep()> act;
};

// A separator line of length dashes: an item that does nothing.
PullDownItem Separator(int length);

// An item's action that does act and then takes step: most items stay in their menu.
std::function<MenuStep()> AndThen(std::function<void()> act, MenuStep step = MenuStep::kStay);

// The items of a pull-down in their order, made again after each choice so that the texts
// follow what the choice changed. The one place where a pull-down's items are written.
using PullDownTable = std::function<std::vector<PullDownItem>()>;

// A pull-down hanging from parent, the bar's highlighted entry or a parent pull-down's item:
// opens menu with the table's items and runs each chosen item's action until Esc or an action's
// step leaves it, then closes the menu; a cascade that cannot be shown is left at once. Texts that
// changed are shown at the next selection; a box that changes its width is opened again, since its
// rectangle was fixed when it opened. True when the bar closes too.
bool RunPullDown(UiKit& ui, const MenuBox& parent, const PullDownTable& table, MenuBox& menu);

}  // namespace velmorax
