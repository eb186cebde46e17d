/*
 * Asks for a page number in two situations: to learn from one line where its number stands, or to
 * search for a page with what was learnt. The learnt part, a marker text and a column, is a
 * PageFindSetting. SetPageFind writes it into the caller's setting, while PageFind picks one from
 * the annotations by the page typed.
 */
#include "menus/page_find_menu.h"

#include <string_view>

#include "platform/short_string.h"
#include "search/page_find.h"
#include "ui/prompts.h"
#include "ui/work_runner.h"

namespace velmorax {
namespace {

// The page number is asked for in a box sized for this many characters.
constexpr int kPageFieldWidth = 7;

ShortString<80> AskPage(UiKit& ui, std::string_view prompt) {
  ShortString<80> page;
  AskText(ui, prompt, page, kPageFieldWidth);
  return page;
}

}  // namespace

void SetPageFind(UiKit& ui, const Document& document, LineNumber line, PageFindSetting& setting) {
  const ShortString<80> page = AskPage(ui, "Current line shows what page number?");
  if (const std::optional<PageFindSetting> found =
          PageSettingOfLine(PageFindText(document, line), page.view(), document.encoding())) {
    setting = *found;
    return;
  }
  // The old setting is dropped, not kept. Column 0 with an empty marker still differs from a
  // setting never made: unset() is false for it.
  setting.column = 0;
  setting.marker_text.clear();
  ReportError(ui, "Could not find page number in line!");
}

std::optional<LineNumber> PageFind(UiKit& ui, SearchMode mode, const Annotations& notes,
                                   const Document& document, LineNumber current) {
  const ShortString<80> page = AskPage(ui, "Page number to find?");
  // The page typed decides which setting applies, since odd and even pages have their own.
  const PageFindSetting& setting = PageSettingFor(notes, page.view());
  if (setting.unset()) {
    ReportError(ui, "Page find data not set!");
    return std::nullopt;
  }
  WorkRunner work(ui);
  if (const std::optional<LineNumber> line =
          FindPageLine(work, mode, setting, document, current, page.view())) {
    return line;
  }
  // A scan stopped by a key ends here too and is reported like a page that no line shows.
  ShortString<80> message("Could not find page ");
  message += page.view();
  ReportError(ui, message.view());
  return std::nullopt;
}

}  // namespace velmorax
