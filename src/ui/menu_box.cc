#include "ui/menu_box.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/keys.h"
#include "platform/string_utils.h"
#include "platform/utf8.h"
#include "ui/cursor.h"

namespace velmorax {
namespace {

int ItemColumns(const MenuBox& box, int n) {
  return static_cast<int>(TextColumns(box.items[n].view(), box.utf8_items).size());
}

bool IsPickListEdgeKey(std::uint8_t scan_code) {
  switch (scan_code) {
    case scan::kHome:
    case scan::kUp:
    case scan::kPgUp:
    case scan::kEnd:
    case scan::kDown:
    case scan::kPgDn:
      return true;
    default:
      return scan_code >= scan::kF1 && scan_code <= scan::kF10;
  }
}

bool StartsWith(const MenuItem& item, std::uint8_t key) {
  return !item.empty() && item.code(0) == key;
}

// Enter, or the first character of an item, exactly as stored.
bool IsHotKey(const MenuBox& box, std::uint8_t key) {
  if (key == key::kEnter) {
    return true;
  }
  for (int i = 1; i <= box.count; ++i) {
    if (StartsWith(box.items[i], key)) {
      return true;
    }
  }
  return false;
}

// The first item with that first character; the last item when none has it.
int FirstItemWith(const MenuBox& box, std::uint8_t key) {
  int n = 1;
  while (n < box.count && !StartsWith(box.items[n], key)) {
    ++n;
  }
  return n;
}

// The key an event stands for in a selection, a character upper-cased. The mouse stands in for
// keys: the wheel for the keys that move back and forth, a click on an item for Enter on it
// (item_at names the item at a cell, 0 for none). Nothing for other events.
std::optional<DosKey> SelectionKey(const Event& event, MenuBox& box, std::uint8_t back,
                                   std::uint8_t forth,
                                   const std::function<int(int column, int row)>& item_at) {
  if (event.is_key()) {
    return DosKey{static_cast<std::uint8_t>(UpperChar(static_cast<char>(event.key.ch))),
                  event.key.scan};
  }
  if (event.kind != Event::Kind::kMouse) {
    return std::nullopt;
  }
  switch (event.mouse.action) {
    case MouseEvent::Action::kWheelUp:
      return Extended(back);
    case MouseEvent::Action::kWheelDown:
      return Extended(forth);
    case MouseEvent::Action::kPress:
      if (const int item = item_at(event.mouse.column, event.mouse.row); item > 0) {
        box.selected = item;
        return Plain(key::kEnter);
      }
      break;
  }
  return std::nullopt;
}

// A selection ended from beneath (a click on a box under it) as Esc ends it.
void EndWithoutChoice(MenuBox& box) {
  box.choice = 0;
  box.last_key = Plain(key::kEsc);
}

// The item of a framed box at a cell: its rows inside the frame.
int ItemInBox(const MenuBox& box, int column, int row) {
  const int item = row - box.window.y1;
  const bool inside = column > box.window.x1 && column < box.window.x2;
  return inside && item >= 1 && item <= box.count ? item : 0;
}

// Fixes the rectangle of a box of count items and width columns at (x, y), moved (never
// shrunk) to stay on the screen, and saves the screen under it.
bool PlaceBox(Console& console, int x, int y, MenuBox& box) {
  box.left = x;
  box.top = y;
  int left = x, top = y;
  int right = x + box.width + 3;
  int bottom = y + box.count + 1;
  const int columns = console.screen().columns();
  if (right > columns) {
    left = x - (right - columns);
    right = columns;
  }
  const int rows = console.rows();
  if (bottom > rows) {
    top = y - (bottom - rows);
    bottom = rows;
  }
  box.saved = SaveWindow(console, left, top, right, bottom, box.window);
  // A rectangle that does not fit is kept too, so that drawing refuses it rather than using
  // the one of an earlier opening.
  box.window.x1 = left;
  box.window.y1 = top;
  box.window.x2 = right;
  box.window.y2 = bottom;
  return box.saved;
}

struct BarSpacers {
  std::string lead = "  ";
  std::string trail = "  ";
};

// Narrows the spacers around the entries, the trail first, until the bar fits.
BarSpacers FitBar(const MenuBox& box) {
  const int title = box.items[0].empty() ? 0 : static_cast<int>(box.items[0].size()) + 3;
  int entries = 0;
  for (int i = 1; i <= box.count; ++i) {
    entries += static_cast<int>(box.items[i].size());
  }
  BarSpacers s;
  bool trail_next = true;
  auto too_wide = [&] {
    const int lead = static_cast<int>(s.lead.size());
    const int trail = static_cast<int>(s.trail.size());
    return title + entries + box.count * (lead + trail) > Screen::kColumns - 1 - trail;
  };
  while (!s.trail.empty() && too_wide()) {
    (trail_next ? s.trail : s.lead).pop_back();
    trail_next = !trail_next;
  }
  return s;
}

// The bar's entry at a column of its row, as DrawBar lays the entries out; 0 for none.
int BarEntryAt(const MenuBox& box, const BarSpacers& s, int column) {
  int x = 1;
  if (!box.items[0].empty()) {
    x += static_cast<int>(box.items[0].size() + 3 + s.trail.size());
  }
  for (int i = 1; i <= box.count; ++i) {
    const int width = static_cast<int>(s.lead.size() + box.items[i].size() +
                                       (i < box.count ? s.trail.size() : 0));
    if (column >= x && column < x + width) {
      return i;
    }
    x += width;
  }
  return 0;
}

void DrawBar(UiKit& ui, const BarSpacers& s, MenuBox& box) {
  Console& console = ui.console;
  const UiColors& colors = ui.colors;
  auto entry = [&](int i) { console.Write(s.lead + box.items[i].str() + s.trail); };
  console.GotoXY(1, 1);
  if (!box.items[0].empty()) {
    console.SetAttr(colors.bar_title_color);
    console.Write(" " + box.items[0].str() + ": ");
    console.SetAttr(colors.bar_color);
    console.Write(s.trail);
  }
  console.SetAttr(colors.bar_color);
  console.ClearToEndOfRow();
  for (int i = 1; i < box.selected; ++i) {
    entry(i);
  }
  box.left = console.WhereX();
  box.top = console.WhereY();
  console.SetAttr(colors.highlight_color);
  entry(box.selected);
  console.SetAttr(colors.bar_color);
  for (int i = box.selected + 1; i < box.count; ++i) {
    entry(i);
  }
  console.Write(s.lead);
  if (box.selected < box.count) {
    console.Write(box.items[box.count].view());
  }
}


// The box's interior as the text window, cut at the screen's last row as a smaller screen cuts
// the box.
void UseInterior(Console& console, const MenuBox& box) {
  console.SetWindow(box.window.x1 + 2, box.window.y1 + 1, box.window.x2 - 2,
                    std::min(box.window.y2 - 1, console.rows()));
}

// Whether the box shows its first item: a box that a smaller screen cuts still shows its top, and
// its interior is the text window.
bool ItemsShow(const Console& console, const MenuBox& box) {
  return box.drawn && box.window.y1 < console.rows();
}

// One step of the bar's selection: Left, Right, a first letter or Enter, a click on an entry.
Reply BarStep(UiKit& ui, MenuBox& box, const Event& event) {
  const BarSpacers spacers = FitBar(box);
  const std::optional<DosKey> read =
      SelectionKey(event, box, scan::kLeft, scan::kRight, [&](int column, int row) {
        return row == box.top ? BarEntryAt(box, spacers, column) : 0;
      });
  if (!read) {
    return Reply::kNotMine;
  }
  box.last_key = *read;
  // Under a pull-down (a click on the bar) it is drawn as its selection goes on.
  const auto draw = [&] {
    if (ui.open.empty() || ui.open.back() == &box) {
      box.Draw(ui);
    }
  };
  const std::uint8_t key = read->ch;
  if (key == 0) {
    if (read->scan == scan::kLeft && box.selected > 1) {
      --box.selected;
    } else if (read->scan == scan::kRight && box.selected < box.count) {
      ++box.selected;
    }
    draw();
    return Reply::kHandled;
  }
  if (IsHotKey(box, key)) {
    if (key != key::kEnter) {
      box.selected = FirstItemWith(box, key);
      box.last_key = Plain(' ');
    }
    // Drawn with the choice highlighted, which its pull-down then hangs from.
    draw();
    box.choice = box.selected;
    return Reply::kClosed;
  }
  if (key == key::kEsc) {
    box.choice = 0;
    return Reply::kClosed;
  }
  ui.console.Bell();
  return Reply::kHandled;
}

// One step of a pull-down's or a pick list's selection: Up, Down, a first letter or Enter, the
// wheel, a click on an item; a pick list's edge keys end it too.
Reply PullDownStep(UiKit& ui, MenuBox& box, const Event& event) {
  Console& console = ui.console;
  const bool shown = ItemsShow(console, box);
  if (shown) {
    UseInterior(console, box);  // under a cascade, the cascade's is the text window
  }
  const auto paint = [&](Attr attr) {
    if (shown) {
      SetRowAttribute(console, box.selected, attr);
    }
  };
  const Attr normal = ui.colors.box_color;
  const Attr highlight = ui.colors.highlight_color;
  const int before = box.selected;
  const std::optional<DosKey> read = SelectionKey(
      event, box, scan::kUp, scan::kDown,
      [&](int column, int row) { return ItemInBox(box, column, row); });
  if (!read) {
    return Reply::kNotMine;
  }
  box.last_key = *read;
  // A click chose another item.
  const auto move_to = [&](int item) {
    std::swap(box.selected, item);
    paint(normal);
    std::swap(box.selected, item);
    paint(highlight);
  };
  if (box.selected != before) {
    move_to(before);
  }
  const std::uint8_t key = read->ch;
  if (key == 0) {
    const std::uint8_t scan_code = read->scan;
    bool edge = box.kind == MenuKind::kPickList && IsPickListEdgeKey(scan_code);
    if (scan_code == scan::kUp && box.selected > 1) {
      --box.selected;
      move_to(box.selected + 1);
      edge = false;
    } else if (scan_code == scan::kDown && box.selected < box.count) {
      ++box.selected;
      move_to(box.selected - 1);
      edge = false;
    }
    if (edge) {
      box.choice = 0;
      return Reply::kClosed;
    }
    return Reply::kHandled;
  }
  if (IsHotKey(box, key)) {
    if (key != key::kEnter) {
      const int shown_item = box.selected;
      box.selected = FirstItemWith(box, key);
      box.last_key = Plain(' ');
      move_to(shown_item);
    }
    box.choice = box.selected;
    return Reply::kClosed;
  }
  if (key == key::kEsc) {
    box.choice = 0;
    return Reply::kClosed;
  }
  console.Bell();
  return Reply::kHandled;
}

}  // namespace

void DrawBoxAndItems(UiKit& ui, MenuBox& box) {
  Console& console = ui.console;
  if (!FrameFits(console.screen(), box.window)) {
    box.drawn = false;
    return;
  }
  const Attr colour = ui.colors.box_color;
  DrawFrame(console, box.window, colour / 16, colour % 16, FrameStyle::kSingle);
  // Cell by cell: items may hold text from outside (titles, names), never control characters.
  const TextWindow& inside = console.window();
  for (int i = 1; i <= box.count; ++i) {
    WriteColumns(console.screen(), inside.left, inside.top + i - 1,
                 TextColumns(box.items[i].view(), box.utf8_items), console.attr(), inside.right);
  }
  box.drawn = true;
}

void ClearItems(MenuBox& box) {
  for (MenuItem& item : box.items) {
    item.clear();
  }
}

void InitTextBox(MenuBox& box) {
  box.count = 0;
  box.width = 0;
  box.drawn = false;
  box.saved = false;
  ClearItems(box);
  box.left = 1;
  box.top = 1;
}

void InitMenu(MenuBox& box) {
  InitTextBox(box);
  box.selected = 1;
  box.last_key = Plain(' ');
}

void AddLine(std::string_view text, MenuBox& box) {
  if (box.count < MenuBox::kMaxItems) {
    ++box.count;
  }
  box.items[box.count] = text.substr(0, MenuBox::kItemLimit);
  UpdateBoxSize(box);
}

void SetItem(int n, std::string_view text, MenuBox& box) {
  if (n < 0 || n > MenuBox::kMaxItems) {
    return;
  }
  // A UTF-8 item is never cut inside a character.
  box.items[n] = text.substr(
      0, box.utf8_items ? CharBoundaryWithin(text, MenuBox::kItemLimit) : MenuBox::kItemLimit);
  UpdateBoxSize(box);
}

void UpdateBoxSize(MenuBox& box) {
  box.count = MenuBox::kMaxItems;
  while (box.count > 0 && box.items[box.count].empty()) {
    --box.count;
  }
  box.width = 0;
  for (int i = 1; i <= box.count; ++i) {
    box.width = std::max(box.width, ItemColumns(box, i));
  }
  // A spare column when the last line is among the longest: writing it must not reach the
  // interior's last column, which would scroll the box.
  if (ItemColumns(box, box.count) >= box.width) {
    ++box.width;
  }
  box.width = std::max(box.min_width, box.width);
}

bool ShowTextBox(UiKit& ui, int x, int y, MenuBox& box) {
  box.kind = MenuKind::kTextBox;
  PlaceBox(ui.console, x, y, box);
  box.open_entry.Open(ui, box);
  ui.saved_text_attr = ui.console.attr();
  HideCursor(ui.console);
  DrawBoxAndItems(ui, box);
  return box.saved;
}

bool OpenMenuBar(UiKit& ui, MenuBox& box) {
  Console& console = ui.console;
  box.kind = MenuKind::kBar;
  box.saved = SaveWindow(console, 1, 1, console.window().right, 1, box.window);
  box.left = 1;
  box.top = 1;
  box.open_entry.Open(ui, box);
  return box.saved;
}

int SelectMenuBar(UiKit& ui, MenuBox& box) {
  Console& console = ui.console;
  ui.saved_text_attr = console.attr();
  HideCursor(console);
  box.Draw(ui);
  if (!RunEvents(ui, box)) {
    EndWithoutChoice(box);
  }
  console.SetAttr(ui.saved_text_attr);
  ShowCursor(console);
  return box.choice;
}

bool OpenPullDown(UiKit& ui, int x, int y, MenuBox& box) {
  box.kind = MenuKind::kPullDown;
  const bool saved = PlaceBox(ui.console, x, y, box);
  box.open_entry.Open(ui, box);
  return saved;
}

bool OpenSubMenu(UiKit& ui, const MenuBox& parent, MenuBox& box) {
  if (parent.kind == MenuKind::kBar) {
    return OpenPullDown(ui, parent.left, parent.window.y1 + 1, box);
  }
  // Cascaded: the top border just below the parent's highlighted item, seven columns left of
  // the parent's right border.
  return OpenPullDown(ui, parent.window.x1 + parent.width - 4,
                      parent.window.y1 + parent.selected + 1, box);
}

int SelectPullDown(UiKit& ui, MenuBox& box) {
  if (box.count == 0) {
    box.last_key = Plain(key::kEsc);  // nothing to choose, and no frame holds fewer than 3 rows
    return 0;
  }
  Console& console = ui.console;
  ui.saved_text_attr = console.attr();
  HideCursor(console);
  if (!box.drawn) {
    DrawBoxAndItems(ui, box);
  } else {
    UseInterior(console, box);
  }
  if (ItemsShow(console, box)) {
    SetRowAttribute(console, box.selected, ui.colors.highlight_color);
  }
  if (!RunEvents(ui, box)) {
    EndWithoutChoice(box);
  }
  console.SetAttr(ui.saved_text_attr);
  return box.choice;
}

void CloseBox(UiKit& ui, MenuBox& box) {
  box.open_entry.Close();
  if (box.saved) {
    RestoreWindow(ui.console, box.window);
  }
  box.saved = false;
  box.drawn = false;
  ui.console.RestoreStartupAttr();
  ShowCursor(ui.console);
}

void MenuBox::Draw(UiKit& ui) {
  if (kind == MenuKind::kBar) {
    DrawBar(ui, FitBar(*this), *this);
    drawn = true;
    return;
  }
  DrawBoxAndItems(ui, *this);
  if (kind != MenuKind::kTextBox && drawn) {
    SetRowAttribute(ui.console, selected, ui.colors.highlight_color);
  }
}

void MenuBox::Hide(UiKit& ui) {
  if (saved) {
    RestoreWindow(ui.console, window);
  }
}

void MenuBox::Redraw(UiKit& ui) {
  Console& console = ui.console;
  if (kind == MenuKind::kBar) {
    saved = SaveWindow(console, 1, 1, console.screen().columns(), 1, window);
    Draw(ui);
    return;
  }
  if (refit) {
    refit(ui);
  }
  // It stays where it is, cut at the last row of a screen that no longer holds it.
  DrawReaching(console, window.y2, [&] {
    saved = SaveWindow(console, window.x1, window.y1, window.x2, window.y2, window);
    Draw(ui);
  });
}

Reply MenuBox::OnEvent(UiKit& ui, const Event& event) {
  switch (kind) {
    case MenuKind::kBar:
      return BarStep(ui, *this, event);
    case MenuKind::kTextBox:
      // Any key closes it; what it was is the box's answer. It waits for the key.
      if (!event.is_key()) {
        return Reply::kHandled;
      }
      last_key = event.key;
      return Reply::kClosed;
    case MenuKind::kPullDown:
    case MenuKind::kPickList:
      break;
  }
  return PullDownStep(ui, *this, event);
}

PullDownItem Separator(int length) {
  return {std::string(static_cast<std::size_t>(length), '-'), {}};
}

std::function<MenuStep()> AndThen(std::function<void()> act, MenuStep step) {
  return [act = std::move(act), step] {
    act();
    return step;
  };
}

bool RunPullDown(UiKit& ui, const MenuBox& parent, const PullDownTable& table, MenuBox& menu) {
  // Labels may hold the reader's text (the last search), in the document's encoding.
  menu.utf8_items = ui.console.typing_utf8();
  std::vector<PullDownItem> items;
  const auto set_items = [&] {
    items = table();
    ClearItems(menu);
    for (std::size_t i = 0; i < items.size(); ++i) {
      SetItem(static_cast<int>(i) + 1, items[i].label, menu);
    }
  };
  const auto show_changes = [&] {
    const auto shown = menu.items;
    const int width = menu.width;
    set_items();
    if (menu.items == shown) {
      return;
    }
    if (menu.width != width) {
      CloseBox(ui, menu);
      OpenSubMenu(ui, parent, menu);
    }
    menu.drawn = false;
  };
  set_items();
  // A pull-down of the bar is run even where it does not fit; a cascade that does not is left.
  if (!OpenSubMenu(ui, parent, menu) && parent.kind != MenuKind::kBar) {
    menu.open_entry.Close();
    return false;
  }
  MenuStep step = MenuStep::kStay;
  while (step == MenuStep::kStay) {
    const int choice = SelectPullDown(ui, menu);
    if (choice == 0) {
      step = MenuStep::kBackToBar;
    } else if (const auto& act = items[static_cast<std::size_t>(choice) - 1].act) {
      step = act();
    }
    if (step == MenuStep::kStay) {
      show_changes();
    }
  }
  CloseBox(ui, menu);
  return step == MenuStep::kCloseBar;
}

}  // namespace velmorax
