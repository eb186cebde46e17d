// Every key of the viewer, with the plain characters that share its code, on the numbered
// document of 100 lines (23 text rows: End shows lines 77 to 99).
#include <string>
#include <vector>

#include "scenario.h"

namespace velmorax::testing {
namespace {

// One key from a start line to the line it moves to.
struct Move {
  // Only string literals go in here, so the pointer outlives the table it sits in.
  const char* name;
  int from;
  std::string key;
  int to;
};

// Turns each row of the table into a scenario of its own with a single step, so a wrong key fails
// alone, under its own name. A page is the 23 text rows: PageDown from 1 gives 1 + 23 = 24, and
// PageUp from 30 gives 30 - 23 = 7.
std::vector<Scenario> MoveScenarios() {
  const Move kMoves[] = {
      {"PgDn_PagesForward", 1, "PageDown", 24},
      {"PgDn_NearTheEndStopsAtTheLastPage", 55, "PageDown", 77},
      {"Q_PagesForwardLikePgDn", 1, "Q", 24},
      {"PgUp_PagesBack", 30, "PageUp", 7},
      {"PgUp_BeforeLine24GoesToLine0", 10, "PageUp", 0},
      {"I_PagesBackLikePgUp", 30, "I", 7},
      {"Up_MovesOneLineBack", 50, "Up", 49},
      {"H_MovesUpLikeUp", 50, "H", 49},
      {"Down_MovesOneLineForward", 50, "Down", 51},
      {"P_MovesDownLikeDown", 50, "P", 51},
      {"Home_GoesToLine1", 50, "Home", 1},
      {"CtrlHome_GoesToLine1", 50, "C-Home", 1},
      {"G_GoesToLine1LikeHome", 50, "G", 1},
      {"w_GoesToLine1LikeCtrlHome", 50, "w", 1},
      {"End_ShowsTheLastPageButOne", 1, "End", 77},
      {"CtrlEnd_ShowsTheLastPageButOne", 1, "C-End", 77},
      {"O_GoesToTheEndLikeEnd", 1, "O", 77},
      {"u_GoesToTheEndLikeCtrlEnd", 1, "u", 77},
  };
  std::vector<Scenario> scenarios;
  for (const Move& move : kMoves) {
    // The one step sends the key and expects the viewer on move.to, so a new key needs only a new
    // row.
    scenarios.push_back(OnGuide(move.name, move.from, {ShowsLine({move.key}, move.to)}));
  }
  return scenarios;
}

// The keys that end the program through the caution box, the annotations saved.
std::vector<Scenario> QuitScenarios() {
  std::vector<Scenario> scenarios;
  // Each key has to bring up the same caution box, which the Enter of the second step then
  // answers.
  const std::pair<const char*, const char*> kQuits[] = {
      {"AltX_QuitsAndSaves", "M-x"},
      {"CtrlQ_QuitsAndSaves", "C-q"},
      {"AltW_QuitsAndSaves", "M-w"},
      {"Minus_QuitsLikeAltX", "-"},
  };
  for (auto [name, key] : kQuits) {
    Scenario scenario =
        OnGuide(name, 42,
                {{.keys = {key},
                  .shows = {"*** IMPORTANT CAUTION ***", "NOT be relied upon for personal",
                            "PRESS ANY KEY......."}},
                 {.keys = {"Enter"}}});
    // The steps above have already ended the program, so the scenario is marked as needing no quit
    // of its own.
    scenario.quit = false;
    // The third number is the current line. It is 42, the line the scenario starts on, since
    // neither key pressed moves it.
    scenario.files_after = {{"guide.ARD", "0/0/42/15/1/14\r\n/-1\r\n/-1\r\n"}};
    scenarios.push_back(scenario);
  }
  return scenarios;
}

std::vector<Scenario> Scenarios() {
  std::vector<Scenario> scenarios = MoveScenarios();
  std::vector<Scenario> quits = QuitScenarios();
  scenarios.insert(scenarios.end(), quits.begin(), quits.end());
  const std::vector<Scenario> more = {
      OnGuide("Up_AtLine1DoesNothing", 1, {ShowsLine({"Up"}, 1), ShowsLine({"Down"}, 2)}),
      OnGuide("Up_AtLine0DoesNothingAndDownGoesToLine1", 10,
              {ShowsLine({"PageUp"}, 0), ShowsLine({"Up"}, 0), ShowsLine({"Down"}, 1)}),
      OnGuide("Down_StopsWithTheLastLineInTheBottomRow", 1,
              {ShowsLine({"End"}, 77),
               {.keys = {"Down"},
                .rows = {StatusLine(78), {.row = 24, .text = "Line 100 of the test document"}}},
               ShowsLine({"Down"}, 78),
               ShowsLine({"Up"}, 77)}),
      OnGuide("End_LeavesTheLastLineOneDownAway", 1,
              {{.keys = {"End"},
                .rows = {StatusLine(77),
                         {.row = 2, .text = "Line 77 of the test document"},
                         {.row = 24, .text = "Line 99 of the test document", .whole_row = true}}}}),
      OnGuide("Esc_OpensTheMenuBarAndEscClosesIt", 7,
              {{.keys = {"Escape"},
                .rows = {{.row = 1,
                          .text = " VELMORAX:    Go   Chapter   Keyword   Mark   Find   Screen   "
                                  "Dump   Inf",
                          .whole_row = true}},
                .cells = {{.row = 1, .first = 2, .last = 10, .fg = 0, .bg = 1},
                          {.row = 1, .first = 13, .last = 17, .fg = 15, .bg = 4},
                          {.row = 1, .first = 20, .last = 26, .fg = 0, .bg = 7}}},
               {.keys = {"Escape"},
                .rows = {{.row = 1,
                          .text = " VELMORAX         ESC for Menu        F1 for help         "
                                  "Alt-X to quit",
                          .whole_row = true},
                         StatusLine(7)}}}),
  };
  scenarios.insert(scenarios.end(), more.begin(), more.end());
  return scenarios;
}

// GoogleTest wants the names that ScenarioName gives to be distinct within the suite and made of
// letters, digits and underscores, so new scenarios must keep to that.
INSTANTIATE_TEST_SUITE_P(ViewerKeys, AcceptanceTest, ::testing::ValuesIn(Scenarios()),
                         ScenarioName);

}  // namespace
}  // namespace velmorax::testing
