#pragma once

#include <vector>

#include "annotations/annotation_tables.h"
#include "document/line_access.h"
#include "document/reader_choices.h"
#include "document/reader_view.h"
#include "ui/menu_box.h"
#include "ui/ui_kit.h"

namespace velmorax {

// The Go pull-down's items in their order: top, middle and end of the document, a line number,
// a printed page number, the two page-number settings and the search mode.
std::vector<PullDownItem> GoMenuItems(UiKit& ui, ReaderView& view, ReaderChoices& choices,
                                      Annotations& notes, const Document& document);

// The Go pull-down of those items, hanging from the menu bar. A move sets the view's current
// line and closes the bar (true).
bool GoMenu(UiKit& ui, ReaderView& view, ReaderChoices& choices, Annotations& notes,
            const Document& document, const MenuBox& bar);

}  // namespace velmorax
