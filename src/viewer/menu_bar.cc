#include "viewer/menu_bar.h"

#include <array>
#include <string_view>

#include "annotations/chapter_menu.h"
#include "annotations/mark_menu.h"
#include "output/dump.h"
#include "output/screen_menu.h"
#include "search/find_menu.h"
#include "search/go_menu.h"
#include "search/keyword_menu.h"
#include "ui/menu_box.h"
#include "viewer/info_boxes.h"

namespace velmorax {
namespace {

enum MenuBarItem { kGo = 1, kChapter, kKeyword, kMark, kFind, kScreen, kDump, kInf };

constexpr auto kBarItems = std::to_array<std::string_view>(
    {"VELMORAX", "Go", "Chapter", "Keyword", "Mark", "Find", "Screen", "Dump", "Inf"});

}  // namespace

void RunMenuBar(UiKit& ui, ProgramState& state, Annotations& notes, const Document& document,
                const FileFaults& faults) {
  state.highlight_search = false;
  MenuBox bar;
  InitMenu(bar);
  for (int i = 0; i < static_cast<int>(kBarItems.size()); ++i) {
    SetItem(i, kBarItems[i], bar);
  }
  OpenMenuBar(ui, bar);
  bool close_menu_bar = false;
  int choice = 0;
  do {
    choice = SelectMenuBar(ui, bar);
    switch (choice) {
      case kGo:
        GoMenu(ui, state, notes, document, bar, state.current_line, close_menu_bar);
        break;
      case kChapter:
        ChapterMenu(ui, state, notes, document, bar, state.current_line, close_menu_bar);
        break;
      case kKeyword:
        KeywordMenu(ui, state, notes, document, bar, state.current_line, close_menu_bar,
                    state.highlight_search);
        break;
      case kMark:
        MarkMenu(ui, notes.bookmarks, document, bar, state.current_line, close_menu_bar);
        break;
      case kFind:
        FindMenu(ui, state, document, bar, state.current_line, close_menu_bar,
                 state.highlight_search);
        break;
      case kScreen:
        ScreenMenu(ui, state, bar, close_menu_bar);
        break;
      case kDump:
        DumpMenu(ui, state, notes, document, bar, state.current_line, close_menu_bar, faults);
        break;
      case kInf:
        ShowCaution(ui);
        break;
      default:  // Esc
        break;
    }
  } while (choice != 0 && !close_menu_bar);
  CloseBox(ui, bar);
}

}  // namespace velmorax
