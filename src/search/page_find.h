#pragma once

#include <optional>
#include <string_view>

#include "annotations/annotation_tables.h"
#include "document/line_access.h"
#include "document/reader_choices.h"
#include "ui/ui_kit.h"

namespace velmorax {

// Asks which page number line shows and takes from the line where the number starts and the
// text beside it (the longer of the two sides, at most 12 characters). A number the line does
// not show is reported; the setting then has an empty marker and column 0.
void SetPageFind(UiKit& ui, const Document& document, LineNumber line, PageFindSetting& setting);

// Even pages use the even setting; a page text that does not end in a digit counts as odd.
const PageFindSetting& PageSettingFor(const Annotations& notes, std::string_view page);

// Whether a line that contains page (in any case) shows it as a printed page number: with a
// marker, the marker in the line and page near the column; without one, page starting within
// three columns of it.
bool ShowsPage(const PageFindSetting& setting, std::string_view line, std::string_view page);

// Asks for a page number and finds the next line from current, in the direction of the search
// mode, that shows it; reports when the setting is missing or no line shows the page, and gives
// nothing then.
std::optional<LineNumber> PageFind(UiKit& ui, SearchMode mode, const Annotations& notes,
                                   const Document& document, LineNumber current);

}  // namespace velmorax
