#include "search/page_find.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/short_string.h"
#include "platform/string_utils.h"
#include "platform/utf8.h"
#include "search/search_engine.h"

namespace velmorax {
namespace {

// The text taken from beside the page number.
constexpr std::size_t kMarkerLength = 12;
// How far a page number may start from the column of the setting without a marker.
constexpr int kColumnTolerance = 3;
// The columns before the setting's column where the window for the page number begins.
constexpr int kWindowLead = 6;

// The text beside the page number, cut to kMarkerLength bytes; in UTF-8 never inside a character.
ShortString<kMarkerLength> MarkerSide(std::string_view text, TextEncoding encoding) {
  text = TrimmedView(text);  // a view into text: a trimmed copy would be gone by the return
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

std::optional<PageFindSetting> PageSettingOfLine(std::string_view line, std::string_view page,
                                                 TextEncoding encoding) {
  const std::size_t at = page.empty() ? std::string_view::npos : line.find(page);
  // A column the annotation file cannot keep is no setting.
  if (at == std::string_view::npos || at >= std::numeric_limits<std::int16_t>::max()) {
    return std::nullopt;
  }
  PageFindSetting setting;
  setting.column = static_cast<std::int16_t>(at + 1);
  const ShortString<kMarkerLength> left = MarkerSide(line.substr(0, at), encoding);
  const ShortString<kMarkerLength> right = MarkerSide(line.substr(at + page.size()), encoding);
  setting.marker_text = left.size() < right.size() ? right : left;
  return setting;
}

std::string PageFindText(const Document& document, LineNumber n) {
  constexpr std::size_t kReach = 2 * std::size_t{std::numeric_limits<std::int16_t>::max()} + 1;
  return std::string(LineBytes(document, n).Read(0, kReach));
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

std::optional<LineNumber> FindPageLine(WorkControl& work, SearchMode mode,
                                       const PageFindSetting& setting, const Document& document,
                                       LineNumber current, std::string_view page) {
  // A global search starts at line 1 every time; past a rejected hit it goes on downwards.
  LineNumber line = current;
  while (const std::optional<LineNumber> hit =
             SearchLines(work, document, mode, page, false, line)) {
    line = *hit;
    if (ShowsPage(setting, PageFindText(document, line), page)) {
      return line;
    }
    if (mode == SearchMode::Global) {
      mode = SearchMode::Down;
    }
  }
  return std::nullopt;
}

}  // namespace velmorax
