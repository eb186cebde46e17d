#include "ui/event_loop.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/keys.h"
#include "platform/scripted_terminal.h"
#include "ui/line_edit.h"
#include "ui/menu_box.h"
#include "ui/prompts.h"
#include "ui/work_runner.h"

namespace velmorax {
namespace {

Event Click(int column, int row) { return Event::Mouse({MouseEvent::Action::kPress, column, row}); }

// An open component that notes what reached it and answers as told.
struct Probe : Component {
  explicit Probe(std::function<Reply(const Event&)> answer_with) : answer(std::move(answer_with)) {}
  void Draw(UiKit& /*ui*/) override { ++drawn; }
  Reply OnEvent(UiKit& /*ui*/, const Event& event) override {
    seen.push_back(event);
    return answer(event);
  }
  std::function<Reply(const Event&)> answer;
  std::vector<Event> seen;
  int drawn = 0;
};

// Takes the mouse, leaves keys.
Reply TakesTheMouse(const Event& event) {
  return event.is_key() ? Reply::kNotMine : Reply::kHandled;
}
// Closes on q, leaves everything else.
Reply ClosesOnQ(const Event& event) {
  return event == Event::Key(Plain('q')) ? Reply::kClosed : Reply::kNotMine;
}

class EventLoopTest : public ::testing::Test {
 protected:
  ScriptedTerminal terminal_;
  Console console_{terminal_};
  UiKit ui_{console_};
};

TEST_F(EventLoopTest, WhatTheTopDoesNotTakeGoesDownWhatIsOpenNearestFirst) {
  Probe bottom(TakesTheMouse);
  Probe middle([](const Event&) { return Reply::kNotMine; });
  Probe top(ClosesOnQ);
  const OpenComponent open_bottom(ui_, bottom), open_middle(ui_, middle), open_top(ui_, top);
  terminal_.Send(Click(5, 5)).Type("xq");
  EXPECT_TRUE(RunEvents(ui_, top));
  EXPECT_EQ(top.seen.size(), 3u);
  // The click went down to the bottom, which took it; x went down and nobody took it.
  EXPECT_EQ(middle.seen, (std::vector<Event>{Click(5, 5), Event::Key(Plain('x'))}));
  EXPECT_EQ(bottom.seen, middle.seen);
  // What took it beneath may have drawn over those above: everything was drawn again, once.
  EXPECT_EQ(bottom.drawn, 1);
  EXPECT_EQ(top.drawn, 1);
  EXPECT_EQ(terminal_.keys_left(), 0u);
}

TEST_F(EventLoopTest, OneBeneathThatClosesEndsTheRunsAboveItAndItsOwnRunEndsWithoutAnEvent) {
  Probe bottom([](const Event&) { return Reply::kNotMine; });
  Probe closing([](const Event& event) { return event.is_key() ? Reply::kNotMine : Reply::kClosed; });
  Probe middle(ClosesOnQ);
  Probe top(ClosesOnQ);
  const OpenComponent open_bottom(ui_, bottom), open_closing(ui_, closing), open_middle(ui_, middle),
      open_top(ui_, top);
  terminal_.Type("x").Send(Click(9, 1)).Type("q");
  EXPECT_FALSE(RunEvents(ui_, top));  // ended from beneath, as Esc would end it
  EXPECT_FALSE(RunEvents(ui_, middle));
  EXPECT_TRUE(RunEvents(ui_, closing));
  EXPECT_EQ(terminal_.keys_left(), 1u);  // none of them read the q
  EXPECT_EQ(closing.seen, (std::vector<Event>{Event::Key(Plain('x')), Click(9, 1)}));
  EXPECT_EQ(bottom.seen, std::vector<Event>{Event::Key(Plain('x'))});
  EXPECT_TRUE(middle.seen.size() == 2 && closing.drawn == 0);
  // Once the runs ended, each reads events again.
  EXPECT_TRUE(RunEvents(ui_, top));
  EXPECT_EQ(terminal_.keys_left(), 0u);
}

TEST_F(EventLoopTest, WhatClosesBeforeItsRunForgetsHowTheRunWasToEnd) {
  Probe bottom([](const Event&) { return Reply::kClosed; });
  Probe top(ClosesOnQ);
  OpenEntry bottom_entry;
  bottom_entry.Open(ui_, bottom);
  {
    const OpenComponent open_top(ui_, top);
    terminal_.Send(Click(1, 1));
    EXPECT_FALSE(RunEvents(ui_, top));
  }
  bottom_entry.Close();
  bottom_entry.Open(ui_, bottom);
  terminal_.Type("z");
  EXPECT_TRUE(RunEvents(ui_, bottom));
  EXPECT_EQ(bottom.seen.back(), Event::Key(Plain('z')));
}

// A question, a line being typed or edited, a text box and long work wait for their key: nothing
// open beneath them takes the mouse while they do.
TEST_F(EventLoopTest, ModalBoxesLetNothingBeneathTakeTheMouse) {
  Probe page([](const Event&) { return Reply::kHandled; });
  const OpenComponent open_page(ui_, page);
  const auto wheel = Event::Mouse({MouseEvent::Action::kWheelDown, 40, 12});
  struct Case {
    const char* name;
    std::function<void()> run;
    bool scripts_itself = false;  // long work sees only what is typed while it runs
  };
  MenuBox text_box;
  InitTextBox(text_box);
  AddLine("Help", text_box);
  WorkRunner work(ui_);
  const Case cases[] = {
      {"AskKey", [&] { AskKey(ui_, "Sure"); }},
      {"AskText",
       [&] {
         ShortString<80> text;
         AskText(ui_, "Text", text, 20);
       }},
      {"EditText",
       [&] {
         ShortString<80> text("abc");
         EditText(ui_, "Title", text, 20);
       }},
      {"text box",
       [&] {
         ShowTextBox(ui_, 10, 5, text_box);
         RunEvents(ui_, text_box);
         CloseBox(ui_, text_box);
       }},
      {"work",
       [&] {
         work.Begin({TextColumns("Working", false), 10, false});
         terminal_.Send(Click(40, 12), true).Send(wheel, true);
         EXPECT_FALSE(work.ShouldStop());
         EXPECT_EQ(terminal_.keys_left(), 0u);
         work.End();
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.scripts_itself) {
      terminal_.Send(Click(40, 12)).Send(wheel).Type("\r");
    }
    c.run();
    EXPECT_TRUE(page.seen.empty());
  }
}

}  // namespace
}  // namespace velmorax
