#include "ui/event_loop.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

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

// What the loop keeps in a component: how its next run ends.
class EventLoop {
 public:
  // How component's run ends before it reads anything: true closed, false ended from beneath.
  static std::optional<bool> TakePending(Component& component) {
    const Component::Pending pending = std::exchange(component.pending_, Component::Pending::kNone);
    if (pending == Component::Pending::kNone) {
      return std::nullopt;
    }
    return pending == Component::Pending::kClosed;
  }

  static void Forget(Component& component) { component.pending_ = Component::Pending::kNone; }

  // Gives event to component, and what it does not take to those open beneath it, nearest first.
  // Returns component's own answer, or kHandled once the event went down.
  static Reply Give(UiKit& ui, Component& component, const Event& event) {
    const Reply reply = component.OnEvent(ui, event);
    const auto at = std::find(ui.open.begin(), ui.open.end(), &component);
    if (reply != Reply::kNotMine || at == ui.open.end()) {
      return reply;
    }
    // Those beneath outlive this run; what they open and close while they answer changes ui.open.
    const std::vector<Component*> beneath(ui.open.begin(), at);
    for (auto it = beneath.rbegin(); it != beneath.rend(); ++it) {
      switch ((*it)->OnEvent(ui, event)) {
        case Reply::kNotMine:
          continue;
        case Reply::kHandled:
          DrawAll(ui);  // it may have drawn over what lies above it
          return Reply::kHandled;
        case Reply::kClosed:
          EndAbove(ui, **it);
          return Reply::kHandled;
      }
    }
    return Reply::kHandled;
  }

 private:
  // closed closed on an event passed down to it: its next run ends at once, and so does every run
  // above it.
  static void EndAbove(UiKit& ui, Component& closed) {
    const auto at = std::find(ui.open.begin(), ui.open.end(), &closed);
    if (at == ui.open.end()) {
      return;  // it left what is open as it answered
    }
    closed.pending_ = Component::Pending::kClosed;
    for (auto it = at + 1; it != ui.open.end(); ++it) {
      (*it)->pending_ = Component::Pending::kEnded;
    }
  }
};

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
    EventLoop::Forget(*component_);
    ui_ = nullptr;
  }
}

bool RunEvents(UiKit& ui, Component& component) {
  for (;;) {
    if (const std::optional<bool> closed = EventLoop::TakePending(component)) {
      return *closed;
    }
    const Event event = ui.console.ReadEvent();
    if (!TakeScreenEvent(ui, event) && EventLoop::Give(ui, component, event) == Reply::kClosed) {
      return true;
    }
  }
}

bool RunWaitingEvents(UiKit& ui, Component& component) {
  for (;;) {
    if (EventLoop::TakePending(component)) {
      return true;
    }
    if (!ui.console.KeyWaiting()) {
      return false;
    }
    const Event event = ui.console.ReadEvent();
    if (!TakeScreenEvent(ui, event) && EventLoop::Give(ui, component, event) == Reply::kClosed) {
      return true;
    }
  }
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
