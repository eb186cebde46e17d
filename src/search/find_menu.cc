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

bool RunFind(UiKit& ui, ProgramState& state, const Document& document, LineNumber& current) {
  if (!SearchLines(ui, document, state.search_mode, state.last_search_text.view(), false,
                   current)) {
    ReportError(ui, "Text not found");
    return false;
  }
  state.highlight_search = true;
  return true;
}

bool FindMenu(UiKit& ui, ProgramState& state, const Document& document, const MenuBox& bar,
              LineNumber& current) {
  state.highlight_search = false;
  MenuBox box;
  InitMenu(box);
  SetItem(kFindText, "Find Text:  F5", box);
  ShortString<40> last_find("Last Find:  ");
  last_find += state.last_search_text.view();
  SetItem(kLastFind, last_find.view(), box);
  SetItem(kSeparator, "---------------", box);
  SetItem(kSearchMode, SearchModeItem(state).view(), box);
  const auto found = [&] {
    return RunFind(ui, state, document, current) ? MenuStep::kCloseBar : MenuStep::kStay;
  };
  return RunPullDown(ui, bar, box, [&](int choice) {
    switch (choice) {
      case kFindText:
        AskSearchText(ui, state);
        return found();
      case kLastFind:
        return found();
      case kSearchMode:
        ChooseSearchModeItem(state, kSearchMode, box);
        return MenuStep::kStay;
      default:  // the separator does nothing
        return MenuStep::kStay;
    }
  });
}

}  // namespace velmorax
