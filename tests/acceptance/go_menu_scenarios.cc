// The menu bar (moving along it, Inf) and every item of the Go pull-down, on the numbered
// document of 100 lines and on one with printed page numbers.
#include <string>
#include <vector>

#include "scenario.h"

namespace velmorax::testing {
namespace {

// These scenarios script key presses against the menu bar and the Go pull-down and state what the
// screen, and sometimes the saved .ARD file, must show afterwards. Small helpers build lists of
// steps, Join strings them into one session, and OnGuide or OnPaged adds the document and the
// starting line. Steps run in order in the same session, so each relies on the menu, prompt or
// line the previous one left. A step without keys checks the screen as it already stands. The
// scenarios end up in one list that drives a parameterized test. The text here is the pull-down's
// first item and serves as the sign that the menu is open.
constexpr char kTop[] = "Top    ^Home";

// 65 lines; every tenth is a running foot "Health guide", blanks, "Page k" with k from column 50.
std::string PagedDocument() {
  std::vector<std::string> lines;
  for (int n = 1; n <= 65; ++n) {
    lines.push_back(n % 10 != 0
                        ? "Text line " + std::to_string(n)
                        : "Health guide" + std::string(32, ' ') + "Page " + std::to_string(n / 10));
  }
  return DocumentOf(lines);
}

// The starting line matters for the page settings, which read the number on the current line: a
// start at 30 stands on page 3's foot, a start at 20 on page 2's.
Scenario OnPaged(std::string name, int start_line, std::vector<Step> steps,
                 std::vector<FileBytes> files_after = {}) {
  return {.name = std::move(name),
          .files = {{"paged.txt", PagedDocument()}},
          .arguments = {"paged.txt", "-L" + std::to_string(start_line)},
          .steps = std::move(steps),
          .files_after = std::move(files_after)};
}

// The prompt of a Go item answered: the item's letter (or keys), the question, the answer.
std::vector<Step> Answer(const std::vector<std::string>& keys, const std::string& question,
                         const std::string& answer) {
  // The first step must bring up the question before the second types the answer and Enter. Only
  // the question's disappearance is checked, so callers add a step for the outcome, be it an error
  // box, the menu or a new line. Several keys are allowed because an item may have to be reached
  // with Down.
  return {{.keys = keys, .shows = {question}}, {.keys = {answer, "Enter"}, .hides = {question}}};
}

// A step that closes an error box showing message with a key, back in the Go pull-down.
Step Dismissed(const std::string& message) {
  // Fits only errors that return to the pull-down, such as "No such line!". The failures of Page
  // Number close the menus as well, so those scenarios spell out their own step and check the
  // status line instead.
  return {.keys = {"x"}, .shows = {kTop}, .hides = {message}};
}

// Takes the step by value and adds one more row to those it already checks, so a jump is accepted
// only if the menus are gone as well.
Step Closed(Step step) {
  step.rows.push_back(TopStatusLine());
  return step;
}

// Colour 15 on 4 marks the selected name and 0 on 7 the others. Right, Right, Left is a net move
// of one, so the mark goes from columns 15-16 to 20-26 and the old cells must lose it. The caution
// closes on one key but leaves the bar up, hence the further Escape before the status lines are
// expected.
std::vector<Scenario> MenuBarScenarios() {
  return {
      OnGuide("MenuBar_LeftAndRightMoveAlongItAndEnterOpens", 30,
              Join({{{.keys = {"Escape"},
                      .rows = {MenuBarRow()},
                      .cells = {{.row = 1, .first = 15, .last = 16, .fg = 15, .bg = 4}}},
                     {.keys = {"Right", "Right", "Left"},
                      .cells = {{.row = 1, .first = 20, .last = 26, .fg = 15, .bg = 4},
                                {.row = 1, .first = 15, .last = 16, .fg = 0, .bg = 7}}},
                     {.keys = {"Enter"},
                      .rows = {{.row = 3, .column = 18, .text = "│ Find     F2 │"}}}},
                    LeaveMenus("Find     F2")})),
      OnGuide("MenuBar_Inf_ShowsTheCautionWithTheBarBehind", 30,
              {{.keys = {"Escape"}, .rows = {MenuBarRow()}},
               {.keys = {"i"},
                .shows = {"*** IMPORTANT CAUTION ***", "medical purpose.", "PRESS ANY KEY......."},
                .rows = {MenuBarRow()}},
               {.keys = {"x"}, .hides = {"IMPORTANT CAUTION"}, .rows = {MenuBarRow()}},
               {.keys = {"Escape"}, .rows = {TopStatusLine(), StatusLine(30)}}}),
  };
}

std::vector<Scenario> GoScenarios() {
  // Shared opening steps, copied into each scenario that starts by opening the pull-down.
  const std::vector<Step> open = OpenPullDown("g", kTop);
  return {
      OnGuide("Go_ShowsItsItems", 50,
              Join({{{.keys = {"Escape"}, .rows = {MenuBarRow()}},
                     {.keys = {"g"},
                      .rows = {{.row = 2, .column = 13, .text = "┌────────────────┐"},
                               {.row = 3, .column = 13, .text = "│ Top    ^Home   │"},
                               {.row = 4, .column = 13, .text = "│ Middle   -     │"},
                               {.row = 5, .column = 13, .text = "│ End    ^End    │"},
                               {.row = 6, .column = 13, .text = "│ -------------  │"},
                               {.row = 7, .column = 13, .text = "│ Line Number    │"},
                               {.row = 8, .column = 13, .text = "│ -------------  │"},
                               {.row = 9, .column = 13, .text = "│ Page Number    │"},
                               {.row = 10, .column = 13, .text = "│ Odd Page Set   │"},
                               {.row = 11, .column = 13, .text = "│ Even Page Set  │"},
                               {.row = 12, .column = 13, .text = "│ Search DOWN    │"},
                               {.row = 13, .column = 13, .text = "└────────────────┘"}},
                      .cells = {{.row = 3, .first = 15, .last = 28, .fg = 15, .bg = 4},
                                {.row = 4, .first = 13, .last = 30, .fg = 0, .bg = 7}}}},
                    LeaveMenus(kTop)})),
      OnGuide("Go_Top", 50, Join({open, {Closed(ShowsLine({"t"}, 1))}})),
      OnGuide("Go_Middle", 50, Join({open, {Closed(ShowsLine({"m"}, 26))}})),
      OnGuide("Go_End", 50, Join({open, {Closed(ShowsLine({"e"}, 76))}})),
      // A separator does nothing: the menu is still open for the T that follows.
      OnGuide(
          "Go_SeparatorDoesNothing", 50,
          Join({open, {{.keys = {"Down", "Down", "Down", "Enter"}}, Closed(ShowsLine({"t"}, 1))}})),
      OnGuide("Go_LineNumber", 50,
              Join({open,
                    {{.keys = {"l"}, .shows = {"Line Number:"}}},
                    {Closed(ShowsLine({"42", "Enter"}, 42))}})),
      OnGuide("Go_LineNumberAcceptsTheLastLine", 50,
              Join({open,
                    {{.keys = {"l"}, .shows = {"Line Number:"}}},
                    {Closed(ShowsLine({"100", "Enter"}, 100))}})),
      OnGuide("Go_LineNumberOutsideTheDocumentIsRefused", 50,
              Join({open,
                    Answer({"l"}, "Line Number:", "101"),
                    {{.shows = {"No such line!"}}, Dismissed("No such line!")},
                    Answer({"l"}, "Line Number:", "0"),
                    {{.shows = {"No such line!"}}, Dismissed("No such line!")},
                    LeaveMenus(kTop),
                    {ShowsLine({}, 50)}})),
      OnGuide("Go_SearchModeCycles", 50,
              Join({open,
                    {{.keys = {"s"}, .shows = {"Search UP "}},
                     {.keys = {"s"}, .shows = {"Search GLOBAL"}},
                     {.keys = {"s"}, .shows = {"Search DOWN "}},
                     {.keys = {"s"}, .shows = {"Search UP "}}},
                    LeaveMenus(kTop),
                    {{.shows = {"SEARCH = UP "}}}})),
      OnPaged("Go_PageNumberBeforeAnySettingIsRefused", 30,
              Join({open,
                    Answer({"p"}, "Page number to find?", "3"),
                    {{.shows = {"Page find data not set!"}},
                     {.keys = {"x"},
                      .hides = {"Page find data not set!"},
                      .rows = {TopStatusLine(), StatusLine(30)}}}})),
      // Set on page 3's foot, the odd setting serves the even pages too.
      OnPaged("Go_OddPageSetThenPageNumber", 30,
              Join({open,
                    Answer({"o"}, "Current line shows what page number?", "3"),
                    {{.shows = {kTop}}},
                    Answer({"p"}, "Page number to find?", "4"),
                    {{.rows = {TopStatusLine(), StatusLine(40)}}}}),
              {{"paged.ARD", "0/0/40/15/1/14\r\nHealth guide/50\r\nHealth guide/50\r\n"}}),
      // Only the even setting is made, so an odd page is refused.
      OnPaged(
          "Go_EvenPageSetThenPageNumber", 20,
          Join(
              {open,
               Answer({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Enter"},
                      "Current line shows what page number?", "2"),
               {{.shows = {kTop}}},
               Answer({"p"}, "Page number to find?", "5"),
               {{.shows = {"Page find data not set!"}}, {.keys = {"x"}, .rows = {TopStatusLine()}}},
               OpenPullDown("g", kTop),
               Answer({"p"}, "Page number to find?", "6"),
               {{.rows = {TopStatusLine(), StatusLine(60)}}}})),
      OnPaged("Go_PageNumberNotInTheDocument", 30,
              Join({open,
                    Answer({"o"}, "Current line shows what page number?", "3"),
                    Answer({"p"}, "Page number to find?", "9"),
                    {{.shows = {"Could not find page 9"}},
                     {.keys = {"x"}, .rows = {TopStatusLine(), StatusLine(30)}}}})),
      OnPaged("Go_OddPageSetOnALineWithoutTheNumber", 30,
              Join({open,
                    Answer({"o"}, "Current line shows what page number?", "7"),
                    {{.shows = {"Could not find page number in line!"}},
                     Dismissed("Could not find page number in line!")},
                    LeaveMenus(kTop)}),
              {{"paged.ARD", "0/0/30/15/1/14\r\n/0\r\n/0\r\n"}}),
  };
}

// Scenarios added to either list are picked up here without further registration.
std::vector<Scenario> Scenarios() {
  std::vector<Scenario> scenarios = MenuBarScenarios();
  std::vector<Scenario> go = GoScenarios();
  scenarios.insert(scenarios.end(), go.begin(), go.end());
  return scenarios;
}

// GoogleTest needs the generated names to be unique within this instantiation and made of letters,
// digits and underscores. The GoMenu prefix keeps these cases apart from other instantiations of
// the same suite.
INSTANTIATE_TEST_SUITE_P(GoMenu, AcceptanceTest, ::testing::ValuesIn(Scenarios()), ScenarioName);

}  // namespace
}  // namespace velmorax::testing
