/*
 * Carries out the viewer's command keys on the tables and choices held by reference, moving
 * view.current_line where a command goes somewhere. Run handles the commands in one switch and
 * leaves the chapter stops to NextChapter and AddChapterHere. Its result begins with true for
 * commands that may change the page; those that only write a table return the empty result.
 */
#include "viewer/command_keys.h"

#include "annotations/annotation_tables.h"
#include "annotations/title_text.h"
#include "menus/chapter_menu.h"
#include "menus/find_menu.h"
#include "menus/keyword_menu.h"
#include "menus/mark_menu.h"
#include "platform/signals.h"
#include "viewer/info_boxes.h"

namespace velmorax {

CommandResult ViewerCommandKeys::Run(ViewerCommand command, int number, ReaderView& view) const {
  LineNumber& current = view.current_line;
  switch (command) {
    case ViewerCommand::Help:
      return {false, ShowHelp(ui_)};  // the box puts the page back itself
    case ViewerCommand::ChapterFind:
      JumpToChapter(ui_, notes_, nullptr, view);
      return {true, std::nullopt};
    case ViewerCommand::KeywordFind:
      FindKeyword(ui_, view, choices_, notes_, document_, nullptr);
      return {true, std::nullopt};
    case ViewerCommand::FindTextDown:
    case ViewerCommand::FindTextUp:
      // The direction is stored in the choices, so a later RepeatFind uses it too. The cases run
      // on into each other: set the mode, ask for the text, search.
      choices_.search_mode =
          command == ViewerCommand::FindTextDown ? SearchMode::Down : SearchMode::Up;
      [[fallthrough]];
    case ViewerCommand::FindNewText:
      AskSearchText(ui_, choices_);
      [[fallthrough]];
    case ViewerCommand::RepeatFind:
      RunFind(ui_, choices_, document_, view);
      return {true, std::nullopt};
    case ViewerCommand::RepeatFindOtherWay: {
      // Once, the mode on the status line unchanged; Global, from line 1 down, turns up.
      ReaderChoices other_way = choices_;
      other_way.search_mode = choices_.search_mode == SearchMode::Up ? SearchMode::Down : SearchMode::Up;
      RunFind(ui_, other_way, document_, view);
      return {true, std::nullopt};
    }
    case ViewerCommand::BookmarkFind:
      // Bookmarks count from 1, so a pick of 0 is no choice and the line stays.
      if (const int k = PickBookmark(ui_, notes_.bookmarks, nullptr); k > 0) {
        current = notes_.bookmarks[k];
      }
      return {true, std::nullopt};
    case ViewerCommand::NextChapter:
      if (const std::optional<LineNumber> next = NextChapter(current)) {
        current = *next;
        return {true, std::nullopt};
      }
      return {};
    case ViewerCommand::AddChapter:
      AddChapterHere(current);
      return {};
    case ViewerCommand::SetBookmark:
      notes_.bookmarks[number] = current;
      ConfirmTones(ui_.console);
      return {};
    case ViewerCommand::JumpToBookmark:
      current = notes_.bookmarks[number];
      return {true, std::nullopt};
  }
  return {};
}

std::optional<LineNumber> ViewerCommandKeys::NextChapter(LineNumber current) const {
  // The scan below needs the stops in line order. The mode changes along with the table so that
  // the two keep agreeing.
  if (choices_.chapter_sort_mode != ChapterSortMode::ByLine) {
    choices_.chapter_sort_mode = ChapterSortMode::ByLine;
    SortAllChapters(notes_, ChapterSortMode::ByLine);
  }
  int i = 1;
  while (i < notes_.chapter_count && notes_.chapters[i].line <= current) {
    ++i;
  }
  if (i > notes_.chapter_count || notes_.chapters[i].line <= current) {
    return std::nullopt;
  }
  return notes_.chapters[i].line;
}

void ViewerCommandKeys::AddChapterHere(LineNumber current) const {
  // A full table takes nothing, silently.
  if (AddChapter(notes_, current, DefaultChapterTitle(document_, current).view())) {
    // The table is put back in the order of the current mode, and the tones sound only for a stop
    // that was taken.
    SortAllChapters(notes_, choices_.chapter_sort_mode);
    ConfirmTones(ui_.console);
  }
}

}  // namespace velmorax
