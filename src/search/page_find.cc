#include "search/page_find.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/short_string.h"
#include "platform/string_utils.h"
#include "platform/utf8.h"
#include "search/search_engine.h"
#include "ui/prompts.h"

namespace velmorax {
namespace {

// The page number is asked for in a box sized for this many characters.
constexpr int kPageFieldWidth = 7;
// The text taken from beside the page number.
constexpr std::size_t kMarkerLength = 12;
// How far a page number may start from the column of the setting without a marker.
constexpr int kColumnTolerance = 3;
// The columns before the setting's column where the window for the page number begins.
constexpr int kWindowLead = 6;

ShortString<80> AskPage(UiKit& ui, std::string_view prompt) {
  ShortString<80> page;
  AskText(ui, prompt, page, kPageFieldWidth);
  return page;
}

// The text beside the page number, cut to kMarkerLength bytes; in UTF-8 never inside a character.
ShortString<kMarkerLength> MarkerSide(std::string_view text, TextEncoding encoding) {
  text = TrimSpaces(text);
  return text.substr(
      0, encoding == TextEncoding::kUtf8 ? CharBoundaryWithin(text, kMarkerLength) : kMarkerLength);
}

// The part of a line where a page number near column is looked for: from six columns before it,
// column + 6 characters long, or to the end of the line.
std::string_view PageWindow(std::string_view line, int column) {
  const int start = std::max(column - kWindowLead, 1);
  const int length = std::max(column + kWindowLead, 0);
  if (static_cast<std::size_t>(start - 1) >= line.size()) {
    return {};
  }
  return line.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length));
}

}  // namespace

void SetPageFind(UiKit& ui, const Document& document, LineNumber line, PageFindSetting& setting) {
  const ShortString<80> page = AskPage(ui, "Current line shows what page number?");
  const ShortString<80> text = FetchLine(document, line);
  const std::size_t at = page.empty() ? std::string_view::npos : text.view().find(page.view());
  if (at == std::string_view::npos) {
    setting.column = 0;
    setting.marker_text.clear();
    ReportError(ui, "Could not find page number in line!");
    return;
  }
  setting.column = static_cast<std::int16_t>(at + 1);
  const TextEncoding encoding = document.encoding();
  const ShortString<kMarkerLength> left = MarkerSide(text.view().substr(0, at), encoding);
  const ShortString<kMarkerLength> right =
      MarkerSide(text.view().substr(at + page.size()), encoding);
  setting.marker_text = left.size() < right.size() ? right : left;
}

const PageFindSetting& PageSettingFor(const Annotations& notes, std::string_view page) {
  const bool even =
      !page.empty() && page.back() >= '0' && page.back() <= '9' && (page.back() - '0') % 2 == 0;
  return even ? notes.even_page_find : notes.odd_page_find;
}

bool ShowsPage(const PageFindSetting& setting, std::string_view line, std::string_view page) {
  if (!setting.marker_text.empty()) {
    return line.find(setting.marker_text.view()) != std::string_view::npos &&
           PageWindow(line, setting.column).find(page) != std::string_view::npos;
  }
  // Only an occurrence in the line's own case has a column.
  const std::size_t at = line.find(page);
  if (at == std::string_view::npos) {
    return false;
  }
  const int distance = static_cast<int>(at) + 1 - setting.column;
  return distance >= -kColumnTolerance && distance <= kColumnTolerance;
}

std::optional<LineNumber> PageFind(UiKit& ui, SearchMode mode, const Annotations& notes,
                                   const Document& document, LineNumber current) {
  const ShortString<80> page = AskPage(ui, "Page number to find?");
  const PageFindSetting& setting = PageSettingFor(notes, page.view());
  if (setting.unset()) {
    ReportError(ui, "Page find data not set!");
    return std::nullopt;
  }
  // A global search starts at line 1 every time; past a rejected hit it goes on downwards.
  LineNumber line = current;
  while (const std::optional<LineNumber> hit =
             SearchLines(ui, document, mode, page.view(), false, line)) {
    line = *hit;
    if (ShowsPage(setting, FetchLine(document, line).view(), page.view())) {
      return line;
    }
    if (mode == SearchMode::Global) {
      mode = SearchMode::Down;
    }
  }
  ShortString<80> message("Could not find page ");
  message += page.view();
  ReportError(ui, message.view());
  return std::nullopt;
}

}  // namespace velmorax
