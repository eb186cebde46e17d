/*
 * Moves the reader about the document from a pull-down of numbered items. GoMenu fills the box,
 * then hands RunPullDown a callback that turns the chosen number into a new current line or a
 * changed setting. Middle and end are worked out from the line count and the text rows, while a
 * typed line number is checked before it is used. Settings, separators and a refused number keep
 * the menu open.
 */
#include "search/go_menu.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "search/page_find.h"
#include "search/search_engine.h"
#include "ui/prompts.h"

namespace velmorax {
namespace {

// Each value is both the place given to SetItem and the choice the callback gets, so the
// separators take numbers too.
enum GoItem {
  kTop = 1,
  kMiddle,
  kEnd,
  kFirstSeparator,
  kLineNumber,
  kSecondSeparator,
  kPageNumber,
  kOddPageSet,
  kEvenPageSet,
  kSearchMode,
};

constexpr std::string_view kSeparator = "-------------";

// The line that puts the page near the given line; a document too short for that starts at
// its first line.
LineNumber ScreenBefore(const ProgramState& state, std::int64_t line) {
  return static_cast<LineNumber>(std::max<std::int64_t>(line - state.layout.text_rows - 1, 1));
}

// True when the reader typed a line of the document, which then becomes current.
bool GoToLineNumber(UiKit& ui, const ProgramState& state, LineNumber& current) {
  std::uint32_t line = 0;
  AskWord(ui, "Line Number", line);
  // Zero, the starting value, is refused as well, and current is written only after this check.
  if (line < 1 || line > state.line_count) {
    ReportError(ui, "No such line!");
    return false;
  }
  current = line;
  return true;
}

}  // namespace

bool GoMenu(UiKit& ui, ProgramState& state, Annotations& notes, const Document& document,
            const MenuBox& bar, LineNumber& current) {
  MenuBox menu;
  InitMenu(menu);
  SetItem(kTop, "Top    ^Home", menu);
  SetItem(kMiddle, "Middle   - ", menu);
  SetItem(kEnd, "End    ^End", menu);
  SetItem(kFirstSeparator, kSeparator, menu);
  SetItem(kLineNumber, "Line Number", menu);
  SetItem(kSecondSeparator, kSeparator, menu);
  SetItem(kPageNumber, "Page Number ", menu);
  SetItem(kOddPageSet, "Odd Page Set", menu);
  SetItem(kEvenPageSet, "Even Page Set", menu);
  SetItem(kSearchMode, SearchModeItem(state).view(), menu);
  return RunPullDown(ui, bar, menu, [&](int choice) {
    switch (choice) {
      case kTop:
        current = 1;
        return MenuStep::kCloseBar;
      case kMiddle:
        current = ScreenBefore(state, state.line_count / 2);
        return MenuStep::kCloseBar;
      case kEnd:
        current = ScreenBefore(state, state.line_count);
        return MenuStep::kCloseBar;
      case kLineNumber:
        return GoToLineNumber(ui, state, current) ? MenuStep::kCloseBar : MenuStep::kStay;
      case kPageNumber:
        PageFind(ui, state, notes, document, current);
        return MenuStep::kCloseBar;
      case kOddPageSet:
        SetPageFind(ui, document, current, notes.odd_page_find);
        // The odd setting overwrites the even one, so an even setting that differs has to be made
        // afterwards.
        notes.even_page_find = notes.odd_page_find;
        return MenuStep::kStay;
      case kEvenPageSet:
        SetPageFind(ui, document, current, notes.even_page_find);
        return MenuStep::kStay;
      case kSearchMode:
        ChooseSearchModeItem(state, kSearchMode, menu);
        return MenuStep::kStay;
      default:  // the separators
        return MenuStep::kStay;
    }
  });
}

}  // namespace velmorax
