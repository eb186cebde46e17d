/*
 * Builds and runs a pull-down that changes the viewer colours and the screen offset in place. Each
 * item pairs a text showing the present value with an action that changes it. RunPullDown receives
 * a function that makes the items, not a fixed list, so the texts can be made anew from the
 * changed settings. A colour action opens a second list through PickColor and writes only when a
 * colour was chosen.
 */
#include "menus/screen_menu.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

std::string ColorItem(std::string_view label, int color) {
  return std::string(label) + ColorName(color).str();
}

// Accepts 1 to text_rows - 2, so 38 text rows allow 36 but not 37. Text that is no number is
// refused with the same beep, and the old offset stays.
void AskScreenOffset(UiKit& ui, ReaderView& view) {
  std::int16_t lines = 0;
  if (AskInteger(ui, "Offset by how many lines?", lines) && lines > 0 &&
      lines <= view.layout.text_rows - 2) {
    view.screen_offset = lines;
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
    // Items count from 1 and colours from 0, so BLACK is item 1; the return below takes the 1 off
    // again.
    SetItem(color + 1, ColorName(color), list);
  }
  if (!OpenSubMenu(ui, menu, list)) {
    return std::nullopt;
  }
  const int choice = SelectPullDown(ui, list);
  // The list is closed before the choice is looked at, so Esc also leaves no box behind.
  CloseBox(ui, list);
  if (choice <= 0) {
    return std::nullopt;
  }
  return choice - 1;
}

// The actions keep references to all four arguments, which must therefore outlive the items.
std::vector<PullDownItem> ScreenMenuItems(UiKit& ui, ReaderView& view, ColorSettings& colors,
                                          const MenuBox& menu) {
  // Esc in a colour list chooses nothing, and the colour stays.
  const auto color_item = [&ui, &menu](std::string_view label, int& setting, int max_color) {
    // The setting is captured by reference so that the action writes to the caller's colour. The
    // limit is copied, because the parameter is gone by the time the action runs.
    return PullDownItem{ColorItem(label, setting), AndThen([&ui, &menu, &setting, max_color] {
                          if (const std::optional<int> color = PickColor(ui, max_color, menu)) {
                            setting = *color;
                          }
                        })};
  };
  return {
      color_item("Foreground ", colors.viewer_foreground, kLastColor),
      color_item("Background ", colors.viewer_background, kLastBackground),
      color_item("Highlights ", colors.viewer_highlight, kLastColor),
      Separator(13),
      {"Screen Offset: " + IntToText(view.screen_offset).str(),
       AndThen([&ui, &view] { AskScreenOffset(ui, view); })},
  };
}

bool ScreenMenu(UiKit& ui, ReaderView& view, ColorSettings& colors, const MenuBox& bar) {
  MenuBox menu;
  InitMenu(menu);
  // 22 columns unless a text is longer.
  menu.min_width = kMenuWidth;
  // The same box is shown here and captured by the items, so the colour lists cascade from the
  // pull-down on the screen.
  RunPullDown(
      ui, bar, [&] { return ScreenMenuItems(ui, view, colors, menu); }, menu);
  return true;
}

}  // namespace velmorax
