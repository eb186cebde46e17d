#include "viewer/menu_bar.h"

#include <array>
#include <functional>
#include <string_view>

#include "menus/chapter_menu.h"
#include "menus/dump_menu.h"
#include "menus/find_menu.h"
#include "menus/go_menu.h"
#include "menus/keyword_menu.h"
#include "menus/mark_menu.h"
#include "menus/screen_menu.h"
#include "ui/menu_box.h"
#include "viewer/info_boxes.h"

namespace velmorax {

// The bar's title, then one entry a pull-down; the first letter of each is its hot key. An entry
// answers whether the bar closes after it, for the page to be drawn again.
void RunMenuBar(UiKit& ui, ReaderView& view, ReaderChoices& choices, Annotations& notes,
                const Document& document, const DocumentFiles& files) {
  view.hit.reset();
  MenuBox bar;
  struct Entry {
    std::string_view label;
    std::function<bool()> open;
  };
  const auto entries = std::to_array<Entry>({
      {"Go", [&] { return GoMenu(ui, view, choices, notes, document, bar); }},
      {"Chapter", [&] { return ChapterMenu(ui, view, choices, notes, document, bar); }},
      {"Keyword", [&] { return KeywordMenu(ui, view, choices, notes, document, bar); }},
      {"Mark", [&] { return MarkMenu(ui, view, notes.bookmarks, document, bar); }},
      {"Find", [&] { return FindMenu(ui, view, choices, document, bar); }},
      {"Screen", [&] { return ScreenMenu(ui, view, choices.colors, bar); }},
      {"Dump",
       [&] { return DumpMenu(ui, view, choices.chapter_sort_mode, notes, document, files, bar); }},
      {"Inf",
       [&] {
         ShowCaution(ui);
         return false;
       }},
  });
  InitMenu(bar);
  SetItem(0, "VELMORAX", bar);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SetItem(static_cast<int>(i) + 1, entries[i].label, bar);
  }
  OpenMenuBar(ui, bar);
  for (int choice = SelectMenuBar(ui, bar);
       choice != 0 && !entries[static_cast<std::size_t>(choice) - 1].open();
       choice = SelectMenuBar(ui, bar)) {
  }
  CloseBox(ui, bar);
}

}  // namespace velmorax
