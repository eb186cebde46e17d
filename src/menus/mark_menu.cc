/*
 * Lets the reader set, list, jump to and clear the numbered bookmarks. The menu's actions get a
 * slot either from the pick list or from a typed number, then read or change the caller's table
 * directly. Slots run from 1 to kBookmarkCount, 0 from the list means no choice, and kNoLine marks
 * a slot that is not set.
 */
#include "menus/mark_menu.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/string_utils.h"
#include "ui/pick_list.h"
#include "ui/prompts.h"

namespace velmorax {
namespace {

constexpr int kPickWidth = 15;

// Sets the slot the reader names to line; a number outside 1..10 changes nothing.
void AskSlotFor(UiKit& ui, BookmarkTable& bookmarks, LineNumber line) {
  std::int16_t k = 0;
  // The range is tested before the table is indexed, so an entry such as 0, 11 or -1 never reaches
  // it.
  if (AskInteger(ui, "Bookmark number", k) && k >= 1 && k <= kBookmarkCount) {
    bookmarks[k] = line;
  }
}

void EnterBookmark(UiKit& ui, BookmarkTable& bookmarks, const Document& document) {
  std::uint32_t line = 0;
  if (!AskWord(ui, "Enter line for bookmark", line) || line == 0 || line > document.line_count()) {
    ReportError(ui, "No such line!");
    return;
  }
  AskSlotFor(ui, bookmarks, LineNumber{line});
}

}  // namespace

std::vector<PullDownItem> MarkMenuItems(UiKit& ui, ReaderView& view, BookmarkTable& bookmarks,
                                        const Document& document, const MenuBox& menu) {
  return {
      {"Find    F4",
       [&] {
         // k is tested first, since 0 is no slot to look up. An unset slot leaves both the view
         // and the menu as they were.
         if (const int k = PickBookmark(ui, bookmarks, &menu); k > 0 && bookmarks[k] != kNoLine) {
           view.current_line = bookmarks[k];
           return MenuStep::kCloseBar;
         }
         return MenuStep::kStay;
       }},
      {"Add Current", AndThen([&] {
         const LineNumber current = view.current_line;
         if (AskYes(ui, "Add line " + WordToText(current.value()).str() + " as bookmark? Y/N")) {
           AskSlotFor(ui, bookmarks, current);
         }
       })},
      {"Enter", AndThen([&] { EnterBookmark(ui, bookmarks, document); })},
      {"Delete", AndThen([&] {
         if (const int k = PickBookmark(ui, bookmarks, &menu); k > 0) {
           DeleteBookmark(ui, bookmarks, k);
         }
       })},
  };
}

bool MarkMenu(UiKit& ui, ReaderView& view, BookmarkTable& bookmarks, const Document& document,
              const MenuBox& bar) {
  MenuBox menu;
  InitMenu(menu);
  // The items get a reference to the same box that RunPullDown is given, so their lists can
  // cascade from it.
  return RunPullDown(
      ui, bar, [&] { return MarkMenuItems(ui, view, bookmarks, document, menu); }, menu);
}

int PickBookmark(UiKit& ui, const BookmarkTable& bookmarks, const MenuBox* menu) {
  const ItemFormatter slots = [&bookmarks](int k) { return FormatBookmarkItem(bookmarks, k); };
  return ChooseFromList(ui, slots, kBookmarkCount, kBookmarkCount, kPickWidth, {menu, 60, 2});
}

ShortString<40> FormatBookmarkItem(const BookmarkTable& bookmarks, int k) {
  if (k < 1 || k > kBookmarkCount) {
    return {};
  }
  ShortString<40> text(IntToText(k));
  if (bookmarks[k] == kNoLine) {
    text += ": Not Set";
  } else {
    text += ": Line ";
    text += WordToText(bookmarks[k].value());
  }
  return text;
}

// k is not checked here, so callers must pass a slot from 1 to kBookmarkCount.
void DeleteBookmark(UiKit& ui, BookmarkTable& bookmarks, int k) {
  if (AskYes(ui, "Delete bookmark " + IntToText(k).str() + "?")) {
    bookmarks[k] = kNoLine;
  }
}

}  // namespace velmorax
