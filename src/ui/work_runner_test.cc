#include "ui/work_runner.h"

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "platform/program_exit.h"
#include "platform/scripted_terminal.h"
#include "platform/screen.h"
#include "testing/screen_text.h"

namespace velmorax {
namespace {

// A component that counts how often it was drawn anew, under the work.
struct Page : Component {
  void Draw(UiKit& /*ui*/) override {}
  void Redraw(UiKit& /*ui*/) override { ++redrawn; }
  Reply OnEvent(UiKit& /*ui*/, const Event& /*event*/) override {
    ++events;
    return Reply::kNotMine;
  }
  int redrawn = 0;
  int events = 0;  // what came down to it
};

class WorkRunnerTest : public ::testing::Test {
 protected:
  WorkRunnerTest() {
    console_.Write("the page");
    page_ = console_.screen();
  }
  // Steps of work until it is told to stop, at most limit; how many ran.
  int Work(int limit = 10) {
    work_.Begin({TextColumns("Working on ", false), 20, true});
    int steps = 0;
    while (steps < limit && !work_.ShouldStop(static_cast<std::uint64_t>(steps) + 1)) {
      ++steps;
      if (steps == 3) {
        script_at_three();
      }
    }
    return steps;
  }

  ScriptedTerminal terminal_;
  Console console_{terminal_};
  UiKit ui_{console_};
  WorkRunner work_{ui_};
  Screen page_{25};
  std::function<void()> script_at_three = [] {};
};

TEST_F(WorkRunnerTest, AKeyStopsTheWorkAndIsKeptTheMouseAndAResizeDoNot) {
  Page page;
  const OpenComponent open(ui_, page);
  script_at_three = [&] {
    terminal_.Send(Event::Mouse({MouseEvent::Action::kPress, 40, 13}), true)
        .ResizeTo(35, true)
        .PressWhileBusy(scan::kF1);
  };
  EXPECT_EQ(Work(), 3);
  EXPECT_EQ(work_.stop_key(), Extended(scan::kF1));
  EXPECT_TRUE(work_.ShouldStop());  // stopped, it stays stopped
  EXPECT_EQ(page.redrawn, 1);       // what is open beneath, drawn again at the resize
  EXPECT_EQ(page.events, 0);        // the mouse report went no further than the work
  // The box drawn again centred on 35 rows, the count in it.
  EXPECT_EQ(testing::BoxText(console_.screen(), 18), "Working on 4");
  work_.End();
  EXPECT_EQ(testing::BoxText(console_.screen(), 18), "");
  EXPECT_EQ(terminal_.keys_left(), 0u);
}

TEST_F(WorkRunnerTest, CtrlBreakStopsTheWorkAndEndsTheProgramFromEndWithTheBoxGone) {
  script_at_three = [&] { terminal_.TypeWhileBusy("\x03"); };
  EXPECT_EQ(Work(), 3);
  EXPECT_FALSE(work_.stop_key());
  try {
    work_.End();
    ADD_FAILURE() << "End returned";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 130);
  }
  EXPECT_EQ(console_.screen(), page_);
}

TEST_F(WorkRunnerTest, WorkThatEndsDropsAKeyTypedAheadOnlyWhenAsked) {
  EXPECT_EQ(Work(2), 2);
  terminal_.TypeWhileBusy("ab");
  work_.End(true);
  EXPECT_EQ(terminal_.keys_left(), 1u);
  EXPECT_FALSE(work_.stop_key());
  EXPECT_EQ(Work(2), 0);  // a new piece of work: the key waiting stops it at once
  work_.End();
  EXPECT_EQ(work_.stop_key(), Plain('b'));
}

}  // namespace
}  // namespace velmorax
