#pragma once

#include <cstdint>

#include "platform/event.h"
#include "ui/ui_kit.h"

namespace velmorax {

// What a component answers to an event.
enum class Reply : std::uint8_t {
  kHandled,  // taken, and what it changed is drawn
  kNotMine,  // means nothing to it: offered to those open beneath it, nearest first, or dropped
  kClosed,   // it is done; what it chose is in its state
};

// Something open on the screen: the viewer, the menu bar, a pull-down, a box, a prompt, a line
// editor, a list, the progress box of long work. It keeps what it shows as its state and can
// draw itself from it at any time.
class Component {
 public:
  virtual ~Component() = default;
  // Draws it from its state over what lies beneath.
  virtual void Draw(UiKit& ui) = 0;
  // Before everything open is drawn anew (a resize, a resume), top-down: one that keeps the cells
  // under it, to put back as it closes, puts them back.
  virtual void Hide(UiKit& /*ui*/) {}
  // Draws it after everything beneath was drawn anew, bottom-up: one that keeps the cells under
  // it takes them again first, where it now lies.
  virtual void Redraw(UiKit& ui) { Draw(ui); }
  // A key or a mouse report; the loop keeps resizes and resumes. It comes from the one above when
  // that one answered kNotMine: a modal box answers kHandled to whatever it ignores, so that
  // nothing beneath it acts while it is open.
  virtual Reply OnEvent(UiKit& ui, const Event& event) = 0;

 private:
  friend class EventLoop;
  // How its next run ends at once: it closed on an event passed down to it, or one beneath it
  // did, which ends it as Esc would.
  enum class Pending : std::uint8_t { kNone, kClosed, kEnded };
  Pending pending_ = Pending::kNone;
};

// A component's entry among those open, bottom-up in the order they opened: whatever draws the
// screen anew draws it in its turn. A copy is not open; the entry leaves as it is destroyed.
class OpenEntry {
 public:
  OpenEntry() = default;
  OpenEntry(const OpenEntry& /*other*/) {}
  OpenEntry& operator=(const OpenEntry& /*other*/) { return *this; }
  ~OpenEntry() { Close(); }
  // Puts component on top of what is open, unless it is open already.
  void Open(UiKit& ui, Component& component);
  void Close();

 private:
  UiKit* ui_ = nullptr;
  Component* component_ = nullptr;
};

// Keeps a component among those open from here to the end of the scope.
class OpenComponent {
 public:
  OpenComponent(UiKit& ui, Component& component) { entry_.Open(ui, component); }

 private:
  OpenEntry entry_;
};

// Gives events to component until it answers kClosed: the one place the program waits for
// events. A resize or a resume draws every open component again, bottom-up, first. What component
// does not take goes down what is open beneath it; when one there takes it, everything open is
// drawn again, and when one there closes on it, the runs of all above that one end: each returns
// false (nothing chosen) at once, and that one's next run returns true without an event.
bool RunEvents(UiKit& ui, Component& component);
// The same without waiting, for long work: the events already waiting, until none is left or
// component closes (or is ended from beneath). Returns whether it closed.
bool RunWaitingEvents(UiKit& ui, Component& component);
// Draws every open component again, bottom-up.
void DrawAll(UiKit& ui);

}  // namespace velmorax
