#pragma once

#include <vector>

#include "annotations/annotation_tables.h"
#include "document/line_access.h"
#include "document/reader_choices.h"
#include "ui/menu_box.h"
#include "ui/ui_kit.h"

namespace velmorax {

// The Make pull-down's items in their order: Textual, Procedural and UpperCase, each with the
// questions its maker needs.
std::vector<PullDownItem> MakeChaptersItems(UiKit& ui, ChapterSortMode mode, Annotations& notes,
                                            const Document& document);

// The Make pull-down of those items, cascaded from the Chapter menu, for one choice.
void MakeChaptersMenu(UiKit& ui, ChapterSortMode mode, Annotations& notes, const Document& document,
                      const MenuBox& chapter_menu);

}  // namespace velmorax
