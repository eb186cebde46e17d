/*
 * Lets the reader search the document from a pull-down: a text is asked for or the last one
 * reused, the scan runs in the chosen mode, and a hit moves the view. The text and mode kept in
 * ReaderChoices link the steps, so a new text has to be stored before the search reads it. A hit
 * closes the bar; a miss shows an error and keeps the menu open.
 */
#include "menus/find_menu.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "menus/search_mode_item.h"
#include "search/search_engine.h"
#include "ui/prompts.h"
#include "ui/work_runner.h"

namespace velmorax {

void AskSearchText(UiKit& ui, ReaderChoices& choices) {
  // The 20 does not cap the answer: a typed text of 50 characters is kept whole.
  AskText(ui, "Enter text to search for", choices.last_search_text, 20);
}

bool JumpToHit(UiKit& ui, SearchMode mode, std::string_view text, const Document& document,
               ReaderView& view) {
  WorkRunner work(ui);
  const std::optional<LineNumber> hit =
      SearchLines(work, document, mode, text, false, view.current_line);
  if (hit) {
    ShowHit(view, document, *hit, text);
  }
  return hit.has_value();
}

bool RunFind(UiKit& ui, const ReaderChoices& choices, const Document& document, ReaderView& view) {
  if (!JumpToHit(ui, choices.search_mode, choices.last_search_text.view(), document, view)) {
    ReportError(ui, "Text not found");
    return false;
  }
  return true;
}

std::vector<PullDownItem> FindMenuItems(UiKit& ui, ReaderView& view, ReaderChoices& choices,
                                        const Document& document, std::string_view last_text) {
  const auto found = [&ui, &view, &choices, &document] {
    return RunFind(ui, choices, document, view) ? MenuStep::kCloseBar : MenuStep::kStay;
  };
  return {
      {"Find Text:  F5",
       [&choices, &ui, found] {
         AskSearchText(ui, choices);
         return found();
       }},
      {"Last Find:  " + std::string(last_text), found},
      Separator(15),
      SearchModeItem(choices),
  };
}

bool FindMenu(UiKit& ui, ReaderView& view, ReaderChoices& choices, const Document& document,
              const MenuBox& bar) {
  // An earlier hit is dropped as the menu opens, so leaving with Esc leaves none behind.
  view.hit.reset();
  // The text as the menu opened: a new text that is not found leaves the item as it was.
  const std::string last_text = choices.last_search_text.str();
  MenuBox menu;
  InitMenu(menu);
  // The items are built anew between selections, so a changed search mode shows in its label.
  return RunPullDown(
      ui, bar, [&] { return FindMenuItems(ui, view, choices, document, last_text); }, menu);
}

}  // namespace velmorax
