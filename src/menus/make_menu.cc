/*
 * Turns a choice in the Make menu into new chapter stops. A chosen item puts its questions, if it
 * has some, then builds a WorkRunner and passes it with the answers to a maker, which works on the
 * caller's notes. The sort mode goes through to the makers unchanged.
 */
#include "menus/make_menu.h"

#include <cstdint>
#include <functional>
#include <utility>

#include "annotations/chapter_making.h"
#include "platform/short_string.h"
#include "ui/prompts.h"
#include "ui/work_runner.h"

namespace velmorax {
namespace {

// What the prompts return is not looked at, so the maker runs whatever the reader does there;
// marker, offset and prefix then hold what the prompts left in them.
void AskAndMakeTextual(UiKit& ui, ChapterSortMode mode, Annotations& notes,
                       const Document& document) {
  ShortString<80> marker;
  AskText(ui, "Text to indicate chapter stop", marker, 20);
  std::int16_t offset = 0;
  AskInteger(ui, "Line offset from text (+/-)", offset);  // an entry that is no number gives 0
  ShortString<80> prefix;
  AskText(ui, "Prefix for entry", prefix, 10);
  WorkRunner work(ui);
  MakeTextualChapters(work, mode, notes, document, marker.view(), prefix.view(), offset);
}

void AskAndMakeProcedural(UiKit& ui, ChapterSortMode mode, Annotations& notes,
                          const Document& document) {
  const std::uint8_t answer = AskKey(ui, "Numeric or Alphabetic section numbering?  N/A").ch;
  // Keys other than A and a, Esc among them, count as Numeric, so this question cannot cancel the
  // run.
  const Numbering numbering =
      answer == 'A' || answer == 'a' ? Numbering::kAlphabetic : Numbering::kNumeric;
  WorkRunner work(ui);
  MakeProceduralChapters(work, mode, notes, document, numbering);
}

void MakeUpperCase(UiKit& ui, ChapterSortMode mode, Annotations& notes, const Document& document) {
  WorkRunner work(ui);
  MakeUpperCaseChapters(work, mode, notes, document);
}

}  // namespace

std::vector<PullDownItem> MakeChaptersItems(UiKit& ui, ChapterSortMode mode, Annotations& notes,
                                            const Document& document) {
  // One choice makes its stops and closes the menu.
  const auto once = [](std::function<void()> make) {
    return AndThen(std::move(make), MenuStep::kBackToBar);
  };
  // The items hold references to ui, notes and document, so they must not outlive those objects;
  // mode is copied.
  return {
      {"Textual",
       once([&ui, mode, &notes, &document] { AskAndMakeTextual(ui, mode, notes, document); })},
      {"Procedural",
       once([&ui, mode, &notes, &document] { AskAndMakeProcedural(ui, mode, notes, document); })},
      {"UpperCase",
       once([&ui, mode, &notes, &document] { MakeUpperCase(ui, mode, notes, document); })},
  };
}

void MakeChaptersMenu(UiKit& ui, ChapterSortMode mode, Annotations& notes, const Document& document,
                      const MenuBox& chapter_menu) {
  MenuBox menu;
  InitMenu(menu);
  RunPullDown(
      ui, chapter_menu, [&] { return MakeChaptersItems(ui, mode, notes, document); }, menu);
}

}  // namespace velmorax
