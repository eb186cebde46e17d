/*
 * Keeps a sorted list of keywords and searches the document for one picked from it. KeywordMenu
 * passes its choices to FindKeyword, AddKeyword and DeleteKeyword; finding and deleting first go
 * through PickKeyword, whose rows come from FormatKeywordItem. The keywords sit in slots 1 to
 * keyword_count of the shared notes, so a pick counts only when it is above zero.
 */
#include "search/keyword_menu.h"

#include "annotations/sorting.h"
#include "annotations/title_text.h"
#include "search/search_engine.h"
#include "ui/pick_list.h"
#include "ui/prompts.h"

namespace velmorax {
namespace {

enum KeywordItem { kFind = 1, kAdd = 2, kDelete = 3, kSeparator = 4, kSearchMode = 5 };

constexpr int kPickRows = 15;
constexpr int kPickWidth = 20;

}  // namespace

bool KeywordMenu(UiKit& ui, ProgramState& state, Annotations& notes, const Document& document,
                 const MenuBox& bar, LineNumber& current) {
  MenuBox menu;
  InitMenu(menu);
  SetItem(kFind, "Find    F3", menu);
  SetItem(kAdd, "Add", menu);
  SetItem(kDelete, "Delete", menu);
  SetItem(kSeparator, "--------", menu);
  SetItem(kSearchMode, SearchModeItem(state).view(), menu);
  return RunPullDown(ui, bar, menu, [&](int choice) {
    switch (choice) {
      case kFind:
        return FindKeyword(ui, state, notes, document, &menu, current) ? MenuStep::kCloseBar
                                                                       : MenuStep::kStay;
      case kAdd:
        AddKeyword(ui, notes, document.encoding());
        return MenuStep::kStay;
      case kDelete:
        // DeleteKeyword uses the number as an index without checking it, so only a positive pick
        // may reach it.
        if (const int k = PickKeyword(ui, notes, &menu); k > 0) {
          DeleteKeyword(ui, notes, k);
        }
        return MenuStep::kStay;
      case kSearchMode:
        ChooseSearchModeItem(state, kSearchMode, menu);
        return MenuStep::kStay;
      default:  // the separator
        return MenuStep::kStay;
    }
  });
}

bool FindKeyword(UiKit& ui, ProgramState& state, const Annotations& notes, const Document& document,
                 const MenuBox* menu, LineNumber& current) {
  const int k = PickKeyword(ui, notes, menu);
  // The pick is tested first, so that slot 0 is not read as a keyword.
  if (k > 0 &&
      SearchLines(ui, document, state.search_mode, notes.keywords[k].view(), false, current)) {
    // Search text and highlighting change only on a hit; a miss keeps the earlier ones.
    state.last_search_text = notes.keywords[k];
    state.highlight_search = true;
    return true;
  }
  ReportError(ui, "Keyword not found!");
  return false;
}

int PickKeyword(UiKit& ui, const Annotations& notes, const MenuBox* menu) {
  const ItemFormatter keywords = [&notes](int n) { return FormatKeywordItem(notes, n); };
  return ChooseFromList(ui, keywords, notes.keyword_count, kPickRows, kPickWidth, {menu, 35, 2});
}

ShortString<40> FormatKeywordItem(const Annotations& notes, int n) {
  if (n < 1 || n > notes.keyword_count) {
    return {};
  }
  return notes.keywords[n];
}

void AddKeyword(UiKit& ui, Annotations& notes, TextEncoding encoding) {
  // Tested before the prompt and before the count grows, so the new slot stays within
  // kMaxKeywords.
  if (notes.keyword_count >= kMaxKeywords) {
    return;
  }
  ShortString<80> keyword;
  AskText(ui, "Enter keyword", keyword, 40);
  ++notes.keyword_count;
  notes.keywords[notes.keyword_count] = CutText(keyword.view(), 40, encoding);
  // The new keyword was put last; sorting the used slots moves it to its place.
  SortKeywords(notes.keywords, 1, notes.keyword_count, encoding);
}

void DeleteKeyword(UiKit& ui, Annotations& notes, int k) {
  ShortString<80> question("Delete keyword ");
  question += notes.keywords[k].view();
  question += "?";
  if (!AskYes(ui, question.view())) {
    return;
  }
  // Closing the gap keeps the order without a new sort. With five keywords and k = 3, slots 3 and
  // 4 take the old 4 and 5, and the count drops to 4.
  for (int i = k; i < notes.keyword_count; ++i) {
    notes.keywords[i] = notes.keywords[i + 1];
  }
  --notes.keyword_count;
}

}  // namespace velmorax
