/*
 * Runs the pull-down that searches the document for text. Both search items end in RunFind, which
 * reads the text and mode from the shared choices and writes the line of a hit to the view. A hit
 * closes the bar; a miss leaves the menu open.
 */
#include "search/find_menu.h"

#include <optional>
#include <string>

#include "search/search_engine.h"
#include "ui/prompts.h"

namespace velmorax {

void AskSearchText(UiKit& ui, ReaderChoices& choices) {
  AskText(ui, "Enter text to search for", choices.last_search_text, 20);
}

bool RunFind(UiKit& ui, const ReaderChoices& choices, const Document& document, ReaderView& view) {
  const std::optional<LineNumber> hit = SearchLines(
      ui, document, choices.search_mode, choices.last_search_text.view(), false, view.current_line);
  if (!hit) {
    ReportError(ui, "Text not found");
    return false;
  }
  // Line and highlighting change only after a hit, so a miss leaves the reader's place alone.
  view.current_line = *hit;
  view.highlight_search = true;
  return true;
}

bool FindMenu(UiKit& ui, ReaderView& view, ReaderChoices& choices, const Document& document,
              const MenuBox& bar) {
  view.highlight_search = false;
  // The text as the menu opened: a new text that is not found leaves the item as it was.
  const std::string last_find = "Last Find:  " + choices.last_search_text.str();
  const auto found = [&] {
    return RunFind(ui, choices, document, view) ? MenuStep::kCloseBar : MenuStep::kStay;
  };
  // Each call builds the items anew, so the mode item is made from the choices as they then stand.
  const PullDownTable table = [&] {
    return std::vector<PullDownItem>{
        {"Find Text:  F5",
         [&] {
           AskSearchText(ui, choices);
           return found();
         }},
        {last_find, found},
        {"---------------", {}},
        SearchModeItem(choices),
    };
  };
  MenuBox menu;
  InitMenu(menu);
  return RunPullDown(ui, bar, table, menu);
}

}  // namespace velmorax
