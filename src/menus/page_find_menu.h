#pragma once

#include <optional>

#include "annotations/annotation_tables.h"
#include "document/line_access.h"
#include "document/reader_choices.h"
#include "ui/ui_kit.h"

namespace velmorax {

// Asks which page number line shows and takes the setting of the line (PageSettingOfLine). A
// number the line does not show is reported; the setting then has an empty marker and column 0.
void SetPageFind(UiKit& ui, const Document& document, LineNumber line, PageFindSetting& setting);

// Asks for a page number and finds the next line from current, in the direction of the search
// mode, that shows it; reports when the setting is missing or no line shows the page, and gives
// nothing then.
std::optional<LineNumber> PageFind(UiKit& ui, SearchMode mode, const Annotations& notes,
                                   const Document& document, LineNumber current);

}  // namespace velmorax
