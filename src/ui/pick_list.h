#pragma once

#include <cstdint>
#include <functional>

#include "platform/short_string.h"
#include "ui/menu_box.h"
#include "ui/ui_kit.h"

namespace velmorax {

// The text of entry n (1-based) of the caller's list.
using ItemFormatter = std::function<MenuItem(int)>;

// Fills rows 1..rows of the box with entries first.., keeping the box's count and width: an
// empty entry is a row like any other.
void FillPickList(const ItemFormatter& formatter, int first, int rows, MenuBox& box);

// A window of box.count rows onto a list of total entries, scrolled with Up and Down at its
// edges and paged with PgUp and PgDn. The caller has set count and width and opened the box;
// the list closes it. Entries are drawn as characters (box.utf8_items) or glyphs, each cut at the
// right margin of its row.
// Returns whether an entry was chosen, and then its number in index.
bool PickList(UiKit& ui, const ItemFormatter& formatter, int total, int& index, MenuBox& box);

// What a list's entries are: texts of the document (titles, keywords), in its encoding, or names
// from the system (files), in the locale's.
enum class EntryText : std::uint8_t { kDocument, kName };

// Where a list opens: cascaded from the highlighted item of menu, or without one at column, row;
// and what its entries are.
struct ListPlace {
  const MenuBox* menu = nullptr;
  int column = 1;
  int row = 1;
  EntryText entries = EntryText::kDocument;
};

// Opens a pick list of total entries, at most rows of them visible (and as many as the screen
// holds), at least width columns wide and wider for a longer entry, up to the screen's width;
// lets the reader choose: the number of the entry, or 0 when none was chosen, the list is empty
// or its box could not be opened.
int ChooseFromList(UiKit& ui, const ItemFormatter& formatter, int total, int rows, int width,
                   const ListPlace& place);

}  // namespace velmorax
