#pragma once

#include <vector>

#include "annotations/annotation_tables.h"
#include "document/line_access.h"
#include "document/reader_view.h"
#include "platform/short_string.h"
#include "ui/menu_box.h"
#include "ui/ui_kit.h"

namespace velmorax {

// The Mark pull-down's items in their order: jump to a bookmark, set one to the current or a
// typed line, clear one; the lists cascade from menu, the box they are shown in.
std::vector<PullDownItem> MarkMenuItems(UiKit& ui, ReaderView& view, BookmarkTable& bookmarks,
                                        const Document& document, const MenuBox& menu);

// The Mark pull-down of those items, hanging from the menu bar. The view's current line moves
// only by Find, which also closes the bar (true).
bool MarkMenu(UiKit& ui, ReaderView& view, BookmarkTable& bookmarks, const Document& document,
              const MenuBox& bar);

// All ten slots as a pick list: cascaded from menu, or at column 60, row 2 when menu is null.
// The chosen slot, or 0.
int PickBookmark(UiKit& ui, const BookmarkTable& bookmarks, const MenuBox* menu);

// "3: Line 1450" or "10: Not Set"; empty outside 1..10.
ShortString<40> FormatBookmarkItem(const BookmarkTable& bookmarks, int k);

// Clears slot k after a question, also when it is not set.
void DeleteBookmark(UiKit& ui, BookmarkTable& bookmarks, int k);

}  // namespace velmorax
