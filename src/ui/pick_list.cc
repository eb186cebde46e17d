#include "ui/pick_list.h"

#include <algorithm>

#include "platform/keys.h"
#include "ui/windows.h"

namespace velmorax {
namespace {

// The selection with the edge keys ending it.
int SelectInList(UiKit& ui, MenuBox& box) {
  const MenuKind kind = box.kind;
  box.kind = MenuKind::kPickList;
  const int choice = SelectPullDown(ui, box);
  box.kind = kind;
  return choice;
}

// Entries come from documents, annotation files and directories: each is written into its row of
// the interior as glyphs and cut at the right margin, so no byte of it can ring, move the cursor
// or scroll the box.
void DrawEntry(Console& console, const MenuBox& box, int row, Attr attr) {
  const SavedWindow& rect = box.window;
  WriteColumns(console.screen(), rect.x1 + 2, rect.y1 + row,
               TextColumns(box.items[row].view(), box.utf8_items), attr, rect.x2 - 2);
}

// The frame and every row, so that the selection finds the box drawn and leaves it as it is.
void DrawPickList(UiKit& ui, MenuBox& box) {
  Console& console = ui.console;
  const Attr remembered = console.attr();
  DrawBoxAndItems(ui, box);
  console.SetAttr(remembered);
}

// Up on row 1: one entry back, the rows move down by one.
void ScrollBack(UiKit& ui, const ItemFormatter& formatter, int& first, MenuBox& box) {
  if (first <= 1) {
    return;
  }
  --first;
  for (int i = box.count; i >= 2; --i) {
    box.items[i] = box.items[i - 1];
  }
  box.items[1] = formatter(first);
  if (box.drawn && box.saved) {
    Console& console = ui.console;
    SetRowAttribute(console, box.selected, ui.colors.box_color);
    console.GotoXY(1, 1);
    console.InsertRow();
    DrawEntry(console, box, 1, console.attr());
  }
}

// Down on the last row: one entry on, the rows move up by one.
void ScrollOn(UiKit& ui, const ItemFormatter& formatter, int total, int& first, MenuBox& box) {
  if (box.selected + first - 1 >= total) {
    return;
  }
  ++first;
  for (int i = 1; i < box.count; ++i) {
    box.items[i] = box.items[i + 1];
  }
  box.items[box.count] = formatter(box.selected + first - 1);
  box.selected = box.count;
  if (box.drawn && box.saved) {
    Console& console = ui.console;
    SetRowAttribute(console, box.selected, ui.colors.box_color);
    console.GotoXY(1, 1);
    console.DeleteRow();
    DrawEntry(console, box, box.count, console.attr());
  }
}

// The least width, or the longest entry and the blank column after it that every least width
// leaves, within the screen (frame and margin on either side).
int ListWidth(const UiKit& ui, const ItemFormatter& formatter, int total, int least, bool utf8) {
  int width = least;
  for (int n = 1; n <= total; ++n) {
    width = std::max(width, static_cast<int>(TextColumns(formatter(n).view(), utf8).size()) + 1);
  }
  return std::min(width, ui.console.screen().columns() - 4);
}

}  // namespace

void FillPickList(const ItemFormatter& formatter, int first, int rows, MenuBox& box) {
  ClearItems(box);
  for (int r = 1; r <= rows; ++r) {
    box.items[r] = formatter(first + r - 1);  // whole: entries may be longer than menu items
  }
  box.count = rows;
}

bool PickList(UiKit& ui, const ItemFormatter& formatter, int total, int& index, MenuBox& box) {
  const Attr remembered = ui.console.attr();
  bool chosen = false;
  if (total > 0) {
    const int asked = box.count;
    int first = 1;
    // Refills every row; the next selection draws the whole box again.
    auto page_to = [&](int new_first) {
      first = new_first;
      FillPickList(formatter, first, box.count, box);
      box.drawn = false;
    };
    // The rows that the screen holds below the box's top, as many as asked at most; the chosen
    // entry stays in view.
    box.refit = [&](UiKit& u) {
      const int rows = std::min(asked, std::max(u.console.rows() - box.window.y1 - 1, 1));
      if (rows == box.count) {
        return;
      }
      const int entry = first + box.selected - 1;
      first = std::clamp(first, entry - rows + 1, entry);
      first = std::max(1, std::min(first, total - rows + 1));
      box.selected = entry - first + 1;
      FillPickList(formatter, first, rows, box);
      box.window.y2 = box.window.y1 + rows + 1;
    };
    FillPickList(formatter, first, box.count, box);
    int choice = 0;
    do {
      if (!box.drawn) {
        DrawPickList(ui, box);
      }
      choice = SelectInList(ui, box);
      if (choice > 0) {
        chosen = true;
        index = box.selected + first - 1;
        break;
      }
      const int rows = box.count;
      switch (box.last_key.scan) {
        case scan::kUp:
          ScrollBack(ui, formatter, first, box);
          break;
        case scan::kDown:
          ScrollOn(ui, formatter, total, first, box);
          break;
        case scan::kPgUp:
          page_to(first - rows > 0 ? first - rows : 1);
          break;
        case scan::kPgDn:
          if (2 * rows + first - 1 <= total) {
            page_to(first + rows);
          } else if (total > rows) {
            page_to(total - rows + 1);
          }
          break;
        default:  // Esc ends the list; Home, End and F1..F10 mean nothing here
          break;
      }
    } while (box.last_key.ch == 0);  // an edge key; Esc ends the list
    box.refit = nullptr;
  }
  CloseBox(ui, box);
  ui.console.SetAttr(remembered);
  return chosen;
}

int ChooseFromList(UiKit& ui, const ItemFormatter& formatter, int total, int rows, int width,
                   const ListPlace& place) {
  if (total == 0) {
    return 0;
  }
  MenuBox list;
  InitMenu(list);
  // The frame must fit on the screen, and a box holds at most kMaxItems rows.
  list.count = std::min({total, rows, ui.console.rows() - 2, MenuBox::kMaxItems});
  list.utf8_items =
      place.entries == EntryText::kName ? ui.console.names_utf8() : ui.console.typing_utf8();
  list.width = ListWidth(ui, formatter, total, width, list.utf8_items);
  const bool opened = place.menu != nullptr ? OpenSubMenu(ui, *place.menu, list)
                                            : OpenPullDown(ui, place.column, place.row, list);
  int index = 0;
  return opened && PickList(ui, formatter, total, index, list) ? index : 0;
}

}  // namespace velmorax
