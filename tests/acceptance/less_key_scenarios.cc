// VELMORAX_KEYS=less: each key of less on the numbered document of 100 lines (23 text rows), the
// plain keys of the Parts' table doing nothing, the extended keys acting as ever.
#include <string>
#include <vector>

#include "scenario.h"

namespace velmorax::testing {
namespace {

// The bottom status line with the line and the search mode.
RowCheck Status(int line, const std::string& mode) {
  return {.row = 0, .text = "  LINE = " + std::to_string(line) + "     SEARCH = " + mode};
}

const Step kAsks = {.shows = {"Enter text to search for"}};

std::vector<Scenario> Scenarios() {
  Step last_line = ShowsLine({"G"}, 78);
  last_line.rows.push_back({.row = 24, .text = "Line 100 of the test document", .whole_row = true});
  Step asks_down = kAsks;
  asks_down.keys = {"/"};
  Step asks_up = kAsks;
  asks_up.keys = {"?"};
  Step found_down = ShowsLine({"Line 4", "Enter"}, 4);
  found_down.rows.push_back(Status(4, "DOWN"));
  Step found_up = ShowsLine({"Line 9", "Enter"}, 9);
  found_up.rows.push_back(Status(9, "UP"));
  Step other_way_down = ShowsLine({"N"}, 90);
  other_way_down.rows.push_back(Status(90, "UP"));
  Step other_way_up = ShowsLine({"N"}, 40);
  other_way_up.rows.push_back(Status(40, "DOWN"));

  Scenario quit = OnGuide("q_QuitsAndSavesThroughTheCautionBox", 42,
                          {{.keys = {"q"}, .shows = {"*** IMPORTANT CAUTION ***", "PRESS ANY KEY"}},
                           {.keys = {"Enter"}}});
  quit.quit = false;
  quit.files_after = {{"guide.ARD", "0/0/42/15/1/14\r\n/-1\r\n/-1\r\n"}};

  Step set_bookmark = {.keys = {"S-F1"}, .rang = true};
  Step f5_asks = kAsks;
  f5_asks.keys = {"F5"};
  std::vector<Scenario> scenarios = {
      OnGuide("jkfbgG_MoveAsInLess", 50,
              {ShowsLine({"j"}, 51), ShowsLine({"k"}, 50), ShowsLine({"f"}, 73),
               ShowsLine({"b"}, 50), ShowsLine({"g"}, 1), ShowsLine({"Space"}, 24), last_line,
               // h was Alt-F1 (bookmark 1, not set: line 0), H was Up: nothing now.
               ShowsLine({"h", "k"}, 77), ShowsLine({"H", "k"}, 76)}),
      OnGuide("SlashNAndQuestionMark_SearchBothWays", 1,
              {asks_down, found_down, ShowsLine({"n"}, 40), ShowsLine({"n"}, 41), other_way_up,
               asks_up, found_up, other_way_down}),
      quit,
      OnGuide("F5AndAltF1_StillAct", 30,
              {set_bookmark, ShowsLine({"End"}, 77), ShowsLine({"M-F1"}, 30), f5_asks,
               ShowsLine({"Line 60", "Enter"}, 60)}),
  };
  for (Scenario& scenario : scenarios) {
    scenario.environment.push_back("VELMORAX_KEYS=less");
  }
  return scenarios;
}

INSTANTIATE_TEST_SUITE_P(LessKeys, AcceptanceTest, ::testing::ValuesIn(Scenarios()),
                         ScenarioName);

}  // namespace
}  // namespace velmorax::testing
