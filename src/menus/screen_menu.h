#pragma once

#include <optional>
#include <vector>

#include "document/reader_choices.h"
#include "document/reader_view.h"
#include "platform/short_string.h"
#include "ui/menu_box.h"
#include "ui/ui_kit.h"

namespace velmorax {

// The name of a text-mode colour 0..15; "UNKNOWN COLOR" for any other number.
ShortString<40> ColorName(int color);

// The names of colours 0..max_color as a list cascaded from the highlighted item of menu: the
// chosen colour, or nothing when the list is left with Esc or cannot be shown.
std::optional<int> PickColor(UiKit& ui, int max_color, const MenuBox& menu);

// The Screen pull-down's items in their order: the three viewer colours and the screen offset;
// the colour lists cascade from menu, the box they are shown in.
std::vector<PullDownItem> ScreenMenuItems(UiKit& ui, ReaderView& view, ColorSettings& colors,
                                          const MenuBox& menu);

// The Screen pull-down of those items hanging from the bar. Always closes the bar (true), so that
// the page is drawn again with the new settings.
bool ScreenMenu(UiKit& ui, ReaderView& view, ColorSettings& colors, const MenuBox& bar);

}  // namespace velmorax
