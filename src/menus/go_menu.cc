/*
 * Moves the reader through the document from a pull-down: to its top, middle or end, to a line
 * number, or to a printed page number found by settings kept in Annotations. Moves go through
 * GoTo, which sets the current line and closes the bar, while the settings and a refused line
 * number keep the menu open. The page search relies on the odd and even settings, which have to be
 * made first.
 */
#include "menus/go_menu.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "menus/page_find_menu.h"
#include "menus/search_mode_item.h"
#include "ui/prompts.h"

namespace velmorax {
namespace {

constexpr int kSeparatorLength = 13;

// The line that puts the page near the given line; a document too short for that starts at
// its first line.
LineNumber ScreenBefore(const ReaderView& view, std::int64_t line) {
  return LineNumber{
      static_cast<std::uint32_t>(std::max<std::int64_t>(line - view.layout.text_rows - 1, 1))};
}

// The line the reader typed, when the document has it.
std::optional<LineNumber> AskLineNumber(UiKit& ui, const Document& document) {
  // Zero is no valid line, so an answer that leaves it unchanged is refused like a typed 0.
  std::uint32_t line = 0;
  AskWord(ui, "Line Number", line);
  if (line < 1 || line > document.line_count()) {
    ReportError(ui, "No such line!");
    return std::nullopt;
  }
  return LineNumber{line};
}

MenuStep GoTo(ReaderView& view, LineNumber line) {
  view.current_line = line;
  return MenuStep::kCloseBar;
}

}  // namespace

std::vector<PullDownItem> GoMenuItems(UiKit& ui, ReaderView& view, ReaderChoices& choices,
                                      Annotations& notes, const Document& document) {
  // Captured by value below, because the items outlive this local.
  const LineCount lines = document.line_count();
  return {
      {"Top    ^Home", [&view] { return GoTo(view, kFirstLine); }},
      {"Middle   - ", [&view, lines] { return GoTo(view, ScreenBefore(view, lines / 2)); }},
      {"End    ^End", [&view, lines] { return GoTo(view, ScreenBefore(view, lines)); }},
      Separator(kSeparatorLength),
      {"Line Number",
       [&] {
         const std::optional<LineNumber> line = AskLineNumber(ui, document);
         return line ? GoTo(view, *line) : MenuStep::kStay;
       }},
      Separator(kSeparatorLength),
      {"Page Number ",
       [&] {
         // A page that is not found yields no line, so GoTo gets the current one and the bar
         // closes without a move.
         const std::optional<LineNumber> line =
             PageFind(ui, choices.search_mode, notes, document, view.current_line);
         return GoTo(view, line.value_or(view.current_line));
       }},
      {"Odd Page Set", AndThen([&] {
         // The odd setting is copied over the even one, so a different even setting has to be made
         // after it.
         SetPageFind(ui, document, view.current_line, notes.odd_page_find);
         notes.even_page_find = notes.odd_page_find;
       })},
      {"Even Page Set",
       AndThen([&] { SetPageFind(ui, document, view.current_line, notes.even_page_find); })},
      SearchModeItem(choices),
  };
}

bool GoMenu(UiKit& ui, ReaderView& view, ReaderChoices& choices, Annotations& notes,
            const Document& document, const MenuBox& bar) {
  MenuBox menu;
  InitMenu(menu);
  return RunPullDown(
      ui, bar, [&] { return GoMenuItems(ui, view, choices, notes, document); }, menu);
}

}  // namespace velmorax
