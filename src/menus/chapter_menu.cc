/*
 * Builds the Chapter pull-down and carries out its choices on the chapter table in the
 * annotations. Entries count from 1, so the number PickChapter returns serves directly as the
 * index into the table, and 0 means that nothing was chosen. Adding a stop or switching the order
 * sorts the table again, while editing and deleting do not. Adding, deleting and clearing ask
 * first.
 */
#include "menus/chapter_menu.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "annotations/annotation_tables.h"
#include "annotations/title_text.h"
#include "menus/make_menu.h"
#include "platform/signals.h"
#include "platform/string_utils.h"
#include "ui/pick_list.h"
#include "ui/prompts.h"

namespace velmorax {
namespace {

constexpr int kPickRows = 15;
constexpr int kPickWidth = 41;
constexpr std::string_view kTitlePrompt = "Text for chapter stop";

// The title as the reader leaves it in the edit box, in capitals.
ShortString<40> EditTitle(UiKit& ui, const ShortString<40>& start, TextEncoding encoding) {
  // Edits a copy, so the starting title stays unchanged until the caller stores the result. The
  // copy has room for 80, and CapitalTitle is given the limit of 40 that the stored title has.
  ShortString<80> text(start);
  EditText(ui, kTitlePrompt, text, kChapterTitleLength);
  return CapitalTitle(text.view(), 40, encoding);
}

}  // namespace

std::vector<PullDownItem> ChapterMenuItems(UiKit& ui, ReaderView& view, ReaderChoices& choices,
                                           Annotations& notes, const Document& document,
                                           const MenuBox& menu) {
  // Refers to the field in choices itself, so a switched order remains after the menu closes. The
  // handlers below run after this function has returned and refer to its arguments, which must
  // therefore live as long as the items do.
  ChapterSortMode& sort_mode = choices.chapter_sort_mode;
  return {
      {"Find     F2",
       [&] {
         // The bar closes even when no stop was picked; the current line then stays where it was.
         JumpToChapter(ui, notes, &menu, view);
         return MenuStep::kCloseBar;
       }},
      {"Add      F7",
       AndThen([&] { AddChapterAtLine(ui, sort_mode, notes, document, view.current_line); })},
      {"Edit", AndThen([&] { EditChapter(ui, notes, document.encoding(), menu); })},
      {"Delete", AndThen([&] {
         if (const int k = PickChapter(ui, notes, &menu); k > 0) {
           DeleteChapter(ui, notes, k);
         }
       })},
      {"Sort " + choices.chapter_sort_names[NameIndex(sort_mode)].str(), AndThen([&] {
         // The label above names the mode in force when the items were built, and choosing it
         // switches to the other one. The table is sorted at once to match.
         sort_mode = sort_mode == ChapterSortMode::ByLine ? ChapterSortMode::ByTitle
                                                          : ChapterSortMode::ByLine;
         SortAllChapters(notes, sort_mode);
       })},
      Separator(8),
      {"Clear", AndThen([&] {
         if (AskYes(ui, "Clear all chapter stops? Y/N")) {
           // Only the count is reset. The old entries stay in the table but are out of reach, as
           // the list and FormatChapterItem go by the count.
           notes.chapter_count = 0;
         }
       })},
      {"Make", AndThen([&] { MakeChaptersMenu(ui, sort_mode, notes, document, menu); })},
      {"Remove", AndThen([&] {
         RemoveDuplicateChapters(sort_mode, notes);
         ConfirmTones(ui.console);
       })},
  };
}

bool ChapterMenu(UiKit& ui, ReaderView& view, ReaderChoices& choices, Annotations& notes,
                 const Document& document, const MenuBox& bar) {
  // The items and RunPullDown share this one box, so the lists that the items open cascade from
  // the pull-down as it is shown. It must be set up before either uses it.
  MenuBox menu;
  InitMenu(menu);
  return RunPullDown(
      ui, bar, [&] { return ChapterMenuItems(ui, view, choices, notes, document, menu); }, menu);
}

int PickChapter(UiKit& ui, const Annotations& notes, const MenuBox* menu) {
  // The list asks for titles by number, so they are read from the table as needed and not copied
  // beforehand.
  const ItemFormatter titles = [&notes](int n) { return FormatChapterItem(notes, n); };
  return ChooseFromList(ui, titles, notes.chapter_count, kPickRows, kPickWidth, {menu, 20, 2});
}

void JumpToChapter(UiKit& ui, const Annotations& notes, const MenuBox* menu, ReaderView& view) {
  if (const int k = PickChapter(ui, notes, menu); k > 0) {
    view.current_line = notes.chapters[k].line;
  }
}

ShortString<40> FormatChapterItem(const Annotations& notes, int n) {
  // With 3 stops, 1 to 3 give titles, while 0 and 4 give an empty one instead of reading a slot
  // that holds no stop.
  if (n < 1 || n > notes.chapter_count) {
    return {};
  }
  return notes.chapters[n].title;
}

void AddChapterAtLine(UiKit& ui, ChapterSortMode mode, Annotations& notes, const Document& document,
                      LineNumber n) {
  // A full table is tested first, so no question is asked when nothing could be added; the call
  // then returns without a message.
  if (notes.chapter_count >= kMaxChapters ||
      !AskYes(ui, "Add line " + WordToText(n.value()).str() + " as chapter? Y/N")) {
    return;
  }
  // The edited title is a temporary, and the view of it lasts only to the end of this statement,
  // so it must be passed on here and not kept.
  AddChapter(notes, n, EditTitle(ui, DefaultChapterTitle(document, n), document.encoding()).view());
  SortAllChapters(notes, mode);
}

void EditChapter(UiKit& ui, Annotations& notes, TextEncoding encoding, const MenuBox& menu) {
  const int k = PickChapter(ui, notes, &menu);
  if (k > 0) {
    // The line of the stop stays the same. In title order the entry may now be out of place until
    // the next sort.
    notes.chapters[k].title = EditTitle(ui, notes.chapters[k].title, encoding);
  }
}

void DeleteChapter(UiKit& ui, Annotations& notes, int k) {
  // k must be in 1..chapter_count, as it is not checked here; the menu calls this only with a
  // number that PickChapter gave.
  if (AskYes(ui, "Delete chapter stop " + notes.chapters[k].title.str() + "?")) {
    RemoveChapter(notes, k);
  }
}

}  // namespace velmorax
