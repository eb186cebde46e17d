/*
 * Keeps a sorted table of the reader's keywords and searches the document for a chosen one. Find
 * and Delete both pick an entry from the same list, whose number, counted from 1, indexes the
 * table, with 0 for no choice. Find hands the keyword to JumpToHit and, on a hit, makes it the
 * last search text, so the Find menu can repeat it.
 */
#include "menus/keyword_menu.h"

#include <optional>
#include <vector>

#include "annotations/annotation_tables.h"
#include "annotations/title_text.h"
#include "menus/find_menu.h"
#include "menus/search_mode_item.h"
#include "ui/pick_list.h"
#include "ui/prompts.h"

namespace velmorax {
namespace {

constexpr int kPickRows = 15;
// A least width: the list widens for longer keywords.
constexpr int kPickWidth = 20;

}  // namespace

std::vector<PullDownItem> KeywordMenuItems(UiKit& ui, ReaderView& view, ReaderChoices& choices,
                                           Annotations& notes, const Document& document,
                                           const MenuBox& menu) {
  return {
      {"Find    F3",
       [&] {
         return FindKeyword(ui, view, choices, notes, document, &menu) ? MenuStep::kCloseBar
                                                                       : MenuStep::kStay;
       }},
      {"Add", AndThen([&] { AddKeyword(ui, notes, document.encoding()); })},
      {"Delete", AndThen([&] {
         if (const int k = PickKeyword(ui, notes, &menu); k > 0) {
           DeleteKeyword(ui, notes, k);
         }
       })},
      Separator(8),
      SearchModeItem(choices),
  };
}

bool KeywordMenu(UiKit& ui, ReaderView& view, ReaderChoices& choices, Annotations& notes,
                 const Document& document, const MenuBox& bar) {
  // The items keep a reference to this box to place their lists, so it has to live until the
  // pull-down returns.
  MenuBox menu;
  InitMenu(menu);
  return RunPullDown(
      ui, bar, [&] { return KeywordMenuItems(ui, view, choices, notes, document, menu); }, menu);
}

bool FindKeyword(UiKit& ui, ReaderView& view, ReaderChoices& choices, const Annotations& notes,
                 const Document& document, const MenuBox* menu) {
  // The test of k comes first, so without a choice neither the table is read nor a search started.
  if (const int k = PickKeyword(ui, notes, menu);
      k > 0 && JumpToHit(ui, choices.search_mode, notes.keywords[k].view(), document, view)) {
    choices.last_search_text = notes.keywords[k];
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
  // Entries past keyword_count can still hold old text, so they are not shown.
  if (n < 1 || n > notes.keyword_count) {
    return {};
  }
  return notes.keywords[n];
}

void AddKeyword(UiKit& ui, Annotations& notes, TextEncoding encoding) {
  // Tested before the question, so the reader types nothing that could not be kept.
  if (notes.keyword_count >= kMaxKeywords) {
    return;
  }
  ShortString<80> keyword;
  AskText(ui, "Enter keyword", keyword, 40);
  // A longer answer is cut to the 40 a table entry holds: 45 letters y are kept as 40. An empty
  // answer is added as an empty keyword.
  AddKeywordSorted(notes, CutText(keyword.view(), 40, encoding), encoding);
}

void DeleteKeyword(UiKit& ui, Annotations& notes, int k) {
  // Room for the longest question: 15 characters, a keyword of up to 40 and the question mark make
  // 56. No check is made on k, so it has to be the number of a kept keyword.
  ShortString<80> question("Delete keyword ");
  question += notes.keywords[k].view();
  question += "?";
  if (AskYes(ui, question.view())) {
    RemoveKeyword(notes, k);
  }
}

}  // namespace velmorax
