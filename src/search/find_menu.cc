#include "search/find_menu.h"

#include "search/search_engine.h"
#include "ui/prompts.h"

namespace velmorax {
namespace {

enum FindItem { kFindText = 1, kLastFind = 2, kSeparator = 3, kSearchMode = 4 };

}  // namespace

void AskSearchText(UiKit& ui, ProgramState& state) {
  AskText(ui, "Enter text to search for", state.last_search_text, 20);
}

void RunFind(UiKit& ui, const ProgramState& state, const Document& document, LineNumber& current,
             bool& close_menu_bar, bool& highlight_search) {
  if (SearchLines(ui, document, state.search_mode, state.last_search_text.view(), false, current)) {
    close_menu_bar = true;
    highlight_search = true;
  } else {
    ReportError(ui, "Text not found");
  }
}

void FindMenu(UiKit& ui, ProgramState& state, const Document& document, const MenuBox& bar,
              LineNumber& current, bool& close_menu_bar, bool& highlight_search) {
  highlight_search = false;
  MenuBox box;
  InitMenu(box);
  SetItem(kFindText, "Find Text:  F5", box);
  ShortString<40> last_find("Last Find:  ");
  last_find += state.last_search_text.view();
  SetItem(kLastFind, last_find.view(), box);
  SetItem(kSeparator, "---------------", box);
  SetItem(kSearchMode, SearchModeItem(state).view(), box);
  RunPullDown(ui, bar, box, close_menu_bar, [&](int choice) {
    switch (choice) {
      case kFindText:
        AskSearchText(ui, state);
        RunFind(ui, state, document, current, close_menu_bar, highlight_search);
        break;
      case kLastFind:
        RunFind(ui, state, document, current, close_menu_bar, highlight_search);
        break;
      case kSearchMode:
        ChooseSearchModeItem(state, kSearchMode, box);
        break;
      default:  // the separator does nothing
        break;
    }
  });
}

}  // namespace velmorax
