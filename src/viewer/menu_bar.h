#pragma once

#include "annotations/annotation_tables.h"
#include "document/line_access.h"
#include "document/open_document.h"
#include "document/reader_choices.h"
#include "document/reader_view.h"
#include "ui/ui_kit.h"

namespace velmorax {

// The menu bar over the top status line, until the reader leaves it with Esc or a pull-down
// closes it; a pull-down left with Esc keeps the bar open. The pull-downs move the view's current
// line and mark a find's text for the next page; the viewer then draws the page anew.
void RunMenuBar(UiKit& ui, ReaderView& view, ReaderChoices& choices, Annotations& notes,
                const Document& document, const DocumentFiles& files);

}  // namespace velmorax
