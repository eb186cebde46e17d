#include "ui/event_loop.h"

#include <algorithm>

namespace velmorax {
namespace {

// A new size or a resume is the loop's: everything open is drawn again. Returns whether the event
// was one of those.
bool TakeScreenEvent(UiKit& ui, const Event& event) {
  if (event.kind != Event::Kind::kResize && event.kind != Event::Kind::kResume) {
    return false;
  }
  DrawAll(ui);
  return true;
}

}  // namespace

void OpenEntry::Open(UiKit& ui, Component& component) {
  if (ui_ == nullptr) {
    ui.open.push_back(&component);
    ui_ = &ui;
    component_ = &component;
  }
}

void OpenEntry::Close() {
  if (ui_ != nullptr) {
    std::vector<Component*>& open = ui_->open;
    open.erase(std::remove(open.begin(), open.end(), component_), open.end());
    ui_ = nullptr;
  }
}

void RunEvents(UiKit& ui, Component& component) {
  for (;;) {
    const Event event = ui.console.ReadEvent();
    if (!TakeScreenEvent(ui, event) && component.OnEvent(ui, event) == Reply::kClosed) {
      return;
    }
  }
}

bool RunWaitingEvents(UiKit& ui, Component& component) {
  while (ui.console.KeyWaiting()) {
    const Event event = ui.console.ReadEvent();
    if (!TakeScreenEvent(ui, event) && component.OnEvent(ui, event) == Reply::kClosed) {
      return true;
    }
  }
  return false;
}

void DrawAll(UiKit& ui) {
  // The slot for the attribute of the moment a box opened belongs to the box on top.
  const Attr saved_text_attr = ui.saved_text_attr;
  for (auto it = ui.open.rbegin(); it != ui.open.rend(); ++it) {
    (*it)->Hide(ui);
  }
  for (Component* component : ui.open) {
    component->Redraw(ui);
  }
  ui.saved_text_attr = saved_text_attr;
}

}  // namespace velmorax
