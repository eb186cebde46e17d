#pragma once

#include "document/reader_choices.h"
#include "ui/menu_box.h"

namespace velmorax {

// The menus' search mode item: "Search " and the display name of the mode; choosing it moves to
// the next mode.
PullDownItem SearchModeItem(ReaderChoices& choices);

}  // namespace velmorax
