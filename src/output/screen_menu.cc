/*
 * Runs a pull-down over the viewer colours and the screen offset kept in ProgramState. The items
 * are plain numbered texts, and one handler turns the number chosen into a colour list or a
 * question. After either, the texts are filled again from the state and the box is marked for
 * redrawing. The handler answers kStay for each choice, so choosing an item does not end the menu.
 */
#include "output/screen_menu.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/signals.h"
#include "platform/string_utils.h"
#include "ui/prompts.h"

namespace velmorax {
namespace {

constexpr std::array<std::string_view, 16> kColorNames = {
    "BLACK",     "BLUE",          "GREEN",     "CYAN",       "RED",         "MAGENTA",
    "BROWN",     "LIGHT GRAY",    "DARK GRAY", "LIGHT BLUE", "LIGHT GREEN", "LIGHT CYAN",
    "LIGHT RED", "LIGHT MAGENTA", "YELLOW",    "WHITE"};

constexpr int kLastColor = 15;
constexpr int kLastBackground = 7;
constexpr int kMenuWidth = 22;

// Numbering starts at 1 because a selection of 0 or less means that nothing was chosen. The
// separator takes a number too, which makes the offset item 5.
enum ScreenItem { kForeground = 1, kBackground, kHighlights, kSeparator, kOffset };

// What a colour item sets, and the highest colour its list offers.
struct ColorChoice {
  // A pointer to member lets one piece of code write whichever of the three colours was chosen.
  int ColorSettings::*setting;
  int max_color;
};

ColorChoice ColorChoiceOf(int item) {
  switch (item) {
    case kForeground:
      return {&ColorSettings::viewer_foreground, kLastColor};
    case kBackground:
      return {&ColorSettings::viewer_background, kLastBackground};
    // Any other number counts as the highlights, so the caller must sort out the separator and the
    // offset first.
    default:
      return {&ColorSettings::viewer_highlight, kLastColor};
  }
}

std::string ColorItem(std::string_view label, int color) {
  return std::string(label) + ColorName(color).str();
}

// Fills the items from the settings; the pull-down is 22 columns wide unless a text is longer.
void SetScreenItems(const ProgramState& state, MenuBox& menu) {
  SetItem(kForeground, ColorItem("Foreground ", state.colors.viewer_foreground), menu);
  SetItem(kBackground, ColorItem("Background ", state.colors.viewer_background), menu);
  SetItem(kHighlights, ColorItem("Highlights ", state.colors.viewer_highlight), menu);
  SetItem(kSeparator, "-------------", menu);
  SetItem(kOffset, "Screen Offset: " + IntToText(state.screen_offset).str(), menu);
  // "Foreground LIGHT MAGENTA" has 24 characters and so goes beyond the minimum of 22.
  menu.width = std::max(kMenuWidth, menu.width);
}

// Shows the new texts at the next selection. A box that must change its width is opened again,
// since its rectangle was fixed when it opened.
void RefreshScreenItems(UiKit& ui, const ProgramState& state, const MenuBox& bar, MenuBox& menu) {
  // The old width must be read first, since filling the items overwrites it.
  const int width = menu.width;
  SetScreenItems(state, menu);
  if (menu.width != width) {
    CloseBox(ui, menu);
    OpenSubMenu(ui, bar, menu);
  }
  // Needed even when the width is unchanged, as a text may still differ, for example after RED
  // becomes BLUE.
  menu.drawn = false;
}

void AskScreenOffset(UiKit& ui, ProgramState& state) {
  std::int16_t lines = 0;
  // The range is tested only after a number was read. The upper limit leaves two text rows: 23
  // rows allow offsets up to 21.
  if (AskInteger(ui, "Offset by how many lines?", lines) && lines > 0 &&
      lines <= state.layout.text_rows - 2) {
    state.screen_offset = lines;
  } else {
    RefuseBeep(ui.console);
  }
}

}  // namespace

ShortString<40> ColorName(int color) {
  if (color < 0 || color > kLastColor) {
    return "UNKNOWN COLOR";
  }
  return kColorNames[static_cast<std::size_t>(color)];
}

std::optional<int> PickColor(UiKit& ui, int max_color, const MenuBox& menu) {
  MenuBox list;
  InitMenu(list);
  for (int color = 0; color <= max_color; ++color) {
    // Colour 0 becomes item 1, and choice - 1 below turns the item back into a colour.
    SetItem(color + 1, ColorName(color), list);
  }
  if (!OpenSubMenu(ui, menu, list)) {
    return std::nullopt;
  }
  const int choice = SelectPullDown(ui, list);
  CloseBox(ui, list);
  if (choice <= 0) {
    return std::nullopt;
  }
  return choice - 1;
}

bool ScreenMenu(UiKit& ui, ProgramState& state, const MenuBox& bar) {
  MenuBox menu;
  InitMenu(menu);
  SetScreenItems(state, menu);
  RunPullDown(ui, bar, menu, [&](int choice) {
    // Must come before the colour branch, where ColorChoiceOf would take the separator for the
    // highlights.
    if (choice == kSeparator) {
      return MenuStep::kStay;
    }
    if (choice == kOffset) {
      AskScreenOffset(ui, state);
    } else {
      const ColorChoice item = ColorChoiceOf(choice);
      // Esc in the list chooses nothing, and the colour stays.
      if (std::optional<int> color = PickColor(ui, item.max_color, menu)) {
        state.colors.*item.setting = *color;
      }
    }
    // Reached after Esc and after a refused offset as well. PickColor has closed its list by now,
    // so the pull-down can be closed and reopened with nothing on top of it.
    RefreshScreenItems(ui, state, bar, menu);
    return MenuStep::kStay;
  });
  return true;
}

}  // namespace velmorax
