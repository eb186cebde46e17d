#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "annotations/annotation_tables.h"
#include "document/line_access.h"
#include "document/reader_choices.h"
#include "platform/work_control.h"

namespace velmorax {

// The part of line n that page finding looks at: as far as a setting's column, which the
// annotation file keeps in 16 bits, can reach and its window beyond it.
std::string PageFindText(const Document& document, LineNumber n);

// The setting of a line that shows page: where the number starts and the text beside it (the
// longer of the two sides, at most 12 bytes, in UTF-8 never part of a character). Nothing when the
// line does not show it.
std::optional<PageFindSetting> PageSettingOfLine(std::string_view line, std::string_view page,
                                                 TextEncoding encoding);

// Even pages use the even setting; a page text that does not end in a digit counts as odd.
const PageFindSetting& PageSettingFor(const Annotations& notes, std::string_view page);

// Whether a line that contains page (in any case) shows it as a printed page number: with a
// marker, the marker in the line and page near the column; without one, page starting within
// three columns of it.
bool ShowsPage(const PageFindSetting& setting, std::string_view line, std::string_view page);

// The next line from current, in the direction of mode, that shows page as setting recognises
// it, searched under work; nothing when none does or the work stops.
std::optional<LineNumber> FindPageLine(WorkControl& work, SearchMode mode,
                                       const PageFindSetting& setting, const Document& document,
                                       LineNumber current, std::string_view page);

}  // namespace velmorax
