// Every item of the Keyword, Mark and Find pull-downs, from line 30 of the numbered document.
#include <string>
#include <vector>

#include "scenario.h"

namespace velmorax::testing {
namespace {

// The first item of each pull-down serves as the sign that this menu is open; F3 and F4 tell the
// two "Find" items apart. The blanks must match the screen exactly, as the texts are searched for
// as they stand.
constexpr char kKeywordFind[] = "Find    F3";
constexpr char kMarkFind[] = "Find    F4";
constexpr char kFindText[] = "Find Text:  F5";

// A question or error box that a key answers, with what shows afterwards.
std::vector<Step> Answered(std::vector<std::string> keys, const std::string& question,
                           std::vector<std::string> answer, const std::string& then) {
  // The second step wants the question gone as well as the next text shown. Otherwise it could be
  // met while the box is still up, when that text is already visible beside it. The next text may
  // belong to the menu or to a further box.
  return {{.keys = std::move(keys), .shows = {question}},
          {.keys = std::move(answer), .shows = {then}, .hides = {question}}};
}

// guide.ARD after a run that ends on a line, with the guide's chapter stops and these keywords.
std::string NotesWithKeywords(const std::vector<std::string>& keywords, int line) {
  std::string notes = "3/" + std::to_string(keywords.size()) + "/" + std::to_string(line) +
                      "/15/1/14\r\nINTRODUCTION/10\r\nMIDDLE PART/50\r\nLAST PART/90\r\n";
  for (const std::string& keyword : keywords) {
    notes += keyword + "\r\n";
  }
  return notes + "/-1\r\n/-1\r\n";
}

Scenario Keyword(std::string name, std::vector<Step> steps, std::vector<std::string> keywords,
                 int end_line = 30) {
  Scenario scenario = OnGuideWithNotes(std::move(name), 30, std::move(steps));
  scenario.files_after = {{"guide.ARD", NotesWithKeywords(keywords, end_line)}};
  return scenario;
}

// The found line as the current line with its first six characters highlighted, the bar closed.
Step Found(std::vector<std::string> keys, int line) {
  // ShowsLine checks only the text row and the bottom row, so the top row is added to make sure
  // that the bar has closed.
  Step step = ShowsLine(std::move(keys), line);
  step.rows.push_back(TopStatusLine());
  step.cells = {{.row = 2, .first = 1, .last = 6, .fg = 11, .bg = 4},
                {.row = 2, .first = 8, .last = 9, .fg = 15, .bg = 4}};
  return step;
}

// All scenarios start from kGuideNotes, and each ends in the viewer with the bar closed before
// RunScenario quits the program. The search mode scenario presses the item four times, from DOWN
// through UP, GLOBAL and DOWN to UP again, which shows that the cycle closes, and then finds the
// mode in the status line too.
std::vector<Scenario> KeywordScenarios() {
  const std::vector<Step> open = OpenPullDown("k", kKeywordFind);
  // The same keywords in the same order as in kGuideNotes: the expected file for scenarios that
  // must leave them alone.
  const std::vector<std::string> keywords = {"line 4", "NOWHERE"};
  // Both Find and Delete open this list. The box edge before each keyword ties the text to the
  // list rather than to the document.
  auto list = [](const std::string& letter) {
    return Step{.keys = {letter}, .shows = {"│ line 4 ", "│ NOWHERE "}};
  };
  return {
      Keyword("Keyword_ShowsItsItems",
              Join({open,
                    {{.rows = {{.row = 3, .column = 28, .text = "│ Find    F3     │"},
                               {.row = 4, .column = 28, .text = "│ Add            │"},
                               {.row = 5, .column = 28, .text = "│ Delete         │"},
                               {.row = 6, .column = 28, .text = "│ --------       │"},
                               {.row = 7, .column = 28, .text = "│ Search DOWN    │"}}}},
                    LeaveMenus(kKeywordFind)}),
              keywords),
      Keyword("Keyword_FindGoesToTheNextLineHoldingIt",
              Join({open, {list("f"), Found({"Enter"}, 40)}}), keywords, 40),
      Keyword("Keyword_FindOfAKeywordNowhereStaysInTheMenu",
              Join({open,
                    {list("f")},
                    Answered({"Down", "Enter"}, "Keyword not found!", {"x"}, kKeywordFind),
                    LeaveMenus(kKeywordFind),
                    {ShowsLine({}, 30)}}),
              keywords),
      Keyword("Keyword_FindLeftWithEscIsNotFound",
              Join({open,
                    {list("f")},
                    Answered({"Escape"}, "Keyword not found!", {"x"}, kKeywordFind),
                    LeaveMenus(kKeywordFind)}),
              keywords),
      Keyword("Keyword_AddKeepsThemSortedWithoutCase",
              Join({open, Answered({"a"}, "Enter keyword", {"apple", "Enter"}, kKeywordFind),
                    Answered({"a"}, "Enter keyword", {"Zinc", "Enter"}, kKeywordFind),
                    LeaveMenus(kKeywordFind)}),
              {"apple", "line 4", "NOWHERE", "Zinc"}),
      Keyword("Keyword_Delete",
              Join({open,
                    {list("d")},
                    Answered({"Enter"}, "Delete keyword line 4?", {"y"}, kKeywordFind),
                    LeaveMenus(kKeywordFind)}),
              {"NOWHERE"}),
      Keyword("Keyword_DeleteAnsweredNoKeepsIt",
              Join({open,
                    {list("d")},
                    Answered({"Enter"}, "Delete keyword line 4?", {"n"}, kKeywordFind),
                    LeaveMenus(kKeywordFind)}),
              keywords),
      Keyword("Keyword_SearchModeCycles",
              Join({open,
                    {{.keys = {"s"}, .shows = {"Search UP "}},
                     {.keys = {"s"}, .shows = {"Search GLOBAL"}},
                     {.keys = {"s"}, .shows = {"Search DOWN "}},
                     {.keys = {"s"}, .shows = {"Search UP "}}},
                    LeaveMenus(kKeywordFind),
                    {{.shows = {"SEARCH = UP "}}}}),
              keywords),
  };
}

// These runs have no guide.ARD to begin with and do not check one afterwards. What a command did
// to the bookmarks is seen by opening the Find list again, which shows each number with its line
// or "Not Set".
std::vector<Scenario> MarkScenarios() {
  const std::vector<Step> open = OpenPullDown("m", kMarkFind);
  return {
      OnGuide("Mark_ShowsItsItems", 30,
              Join({open,
                    {{.rows = {{.row = 3, .column = 38, .text = "│ Find    F4  │"},
                               {.row = 4, .column = 38, .text = "│ Add Current │"},
                               {.row = 5, .column = 38, .text = "│ Enter       │"},
                               {.row = 6, .column = 38, .text = "│ Delete      │"}}}},
                    LeaveMenus(kMarkFind)})),
      OnGuide("Mark_FindGoesToTheBookmark", 30,
              Join({{ShowsLine({"S-F2", "Home"}, 1)},
                    OpenPullDown("m", kMarkFind),
                    {{.keys = {"f"}, .shows = {"│ 2: Line 30 "}}},
                    {[] {
                      // Built in a lambda called on the spot, because the step needs one more
                      // check inside an initialiser list. Found would not do, as it also wants the
                      // highlight of a search hit.
                      Step step = ShowsLine({"Down", "Enter"}, 30);
                      step.rows.push_back(TopStatusLine());
                      return step;
                    }()}})),
      OnGuide("Mark_FindOfABookmarkNotSetStaysInTheMenu", 30,
              Join({open,
                    {{.keys = {"f"}, .shows = {"│ 1: Not Set "}}},
                    {{.keys = {"Enter"}, .shows = {"Add Current"}, .hides = {"Not Set"}}},
                    LeaveMenus(kMarkFind),
                    {ShowsLine({}, 30)}})),
      OnGuide("Mark_AddCurrent", 30,
              Join({open,
                    {{.keys = {"a"}, .shows = {"Add line 30 as bookmark? Y/N"}}},
                    Answered({"y"}, "Bookmark number", {"3", "Enter"}, kMarkFind),
                    {{.keys = {"f"}, .shows = {"│ 3: Line 30 "}},
                     {.keys = {"Escape"}, .shows = {kMarkFind}, .hides = {": Line 30"}}},
                    LeaveMenus(kMarkFind)})),
      // Bookmark numbers outside 1..10 are passed over without a word.
      OnGuide("Mark_AddCurrentIgnoresOtherNumbers", 30,
              Join({open,
                    Answered({"a"}, "Add line 30 as bookmark? Y/N", {"y"}, "Bookmark number"),
                    {{.keys = {"11", "Enter"}, .shows = {kMarkFind}}},
                    Answered({"a"}, "Add line 30 as bookmark? Y/N", {"y"}, "Bookmark number"),
                    {{.keys = {"0", "Enter"}, .shows = {kMarkFind}}},
                    Answered({"a"}, "Add line 30 as bookmark? Y/N", {"n"}, kMarkFind),
                    {{.keys = {"f"}, .shows = {"│ 10: Not Set "}, .hides = {": Line"}},
                     {.keys = {"Escape"}, .shows = {kMarkFind}, .hides = {"Not Set"}}},
                    LeaveMenus(kMarkFind)})),
      OnGuide("Mark_EnterSetsATypedLine", 30,
              Join({open,
                    Answered({"e"}, "Enter line for bookmark", {"100", "Enter"}, "Bookmark number"),
                    {{.keys = {"5", "Enter"}, .shows = {kMarkFind}}},
                    {{.keys = {"f"}, .shows = {"│ 5: Line 100 "}},
                     {.keys = {"Escape"}, .shows = {kMarkFind}, .hides = {"Not Set"}}},
                    LeaveMenus(kMarkFind)})),
      OnGuide("Mark_EnterRefusesALineOutsideTheDocument", 30,
              Join({open,
                    Answered({"e"}, "Enter line for bookmark", {"101", "Enter"}, "No such line!"),
                    {{.keys = {"x"}, .shows = {kMarkFind}, .hides = {"No such line!"}}},
                    Answered({"e"}, "Enter line for bookmark", {"0", "Enter"}, "No such line!"),
                    {{.keys = {"x"}, .shows = {kMarkFind}, .hides = {"No such line!"}}},
                    LeaveMenus(kMarkFind)})),
      OnGuide("Mark_Delete", 30,
              Join({{ShowsLine({"S-F7"}, 30)},
                    open,
                    {{.keys = {"d"}, .shows = {"│ 7: Line 30 "}}},
                    Answered({"Down", "Down", "Down", "Down", "Down", "Down", "Enter"},
                             "Delete bookmark 7?", {"y"}, kMarkFind),
                    {{.keys = {"f"}, .shows = {"│ 7: Not Set "}, .hides = {": Line"}},
                     {.keys = {"Escape"}, .shows = {kMarkFind}, .hides = {"Not Set"}}},
                    LeaveMenus(kMarkFind)})),
  };
}

// As with the bookmarks, results are judged on the screen alone. Every successful find goes
// through Found at the end, so it must close the menu, make the line current and highlight the
// text.
std::vector<Scenario> FindScenarios() {
  const std::vector<Step> open = OpenPullDown("f", kFindText);
  // Asks from within the open pull-down; the scenario for Last Find uses F5 from the viewer
  // instead and must get the same question.
  const std::vector<Step> ask = {{.keys = {"f"}, .shows = {"Enter text to search for"}}};
  return {
      OnGuide("Find_ShowsItsItems", 30,
              Join({open,
                    {{.rows = {{.row = 3, .column = 45, .text = "│ Find Text:  F5  │"},
                               {.row = 4, .column = 45, .text = "│ Last Find:  F6  │"},
                               {.row = 5, .column = 45, .text = "│ --------------- │"},
                               {.row = 6, .column = 45, .text = "│ Search DOWN     │"}}}},
                    LeaveMenus(kFindText)})),
      OnGuide("Find_FindText", 30, Join({open, ask, {Found({"line 4", "Enter"}, 40)}})),
      // A failed find keeps the menu open, still showing the text from before; Last Find then
      // searches for the new text.
      OnGuide("Find_TextNotFoundStaysInTheMenu", 30,
              Join({open,
                    ask,
                    Answered({"zzz", "Enter"}, "Text not found", {"x"}, "Last Find:  F6"),
                    Answered({"l"}, "Text not found", {"x"}, kFindText),
                    LeaveMenus(kFindText),
                    {ShowsLine({}, 30)}})),
      OnGuide("Find_LastFindRepeatsTheLastText", 30,
              Join({{{.keys = {"F5"}, .shows = {"Enter text to search for"}},
                     ShowsLine({"line 4", "Enter"}, 40)},
                    OpenPullDown("f", "Last Find:  line 4"),
                    {Found({"l"}, 41)}})),
      OnGuide("Find_SearchModeCycles", 30,
              Join({open,
                    {{.keys = {"s"}, .shows = {"Search UP "}},
                     {.keys = {"s"}, .shows = {"Search GLOBAL"}},
                     {.keys = {"s"}, .shows = {"Search DOWN "}},
                     {.keys = {"s"}, .shows = {"Search UP "}}},
                    LeaveMenus(kFindText),
                    {{.shows = {"SEARCH = UP "}}}})),
      // Searching up from line 30 meets line 19 first of those holding "line 1".
      OnGuide("Find_SearchUpGoesBackwards", 30,
              Join({open,
                    {{.keys = {"s"}, .shows = {"Search UP "}}},
                    ask,
                    {Found({"line 1", "Enter"}, 19)}})),
  };
}

// Has internal linkage, so the function of the same name for the start-up scenarios does not clash
// with it.
std::vector<Scenario> Scenarios() {
  std::vector<Scenario> scenarios = KeywordScenarios();
  // The elements of an initialiser list are const, so the scenarios are copied here and not moved.
  for (std::vector<Scenario> more : {MarkScenarios(), FindScenarios()}) {
    scenarios.insert(scenarios.end(), more.begin(), more.end());
  }
  return scenarios;
}

// Scenario names must differ across all three lists, as they share one suite; the prefixes
// Keyword_, Mark_ and Find_ keep them apart.
INSTANTIATE_TEST_SUITE_P(SearchMenus, AcceptanceTest, ::testing::ValuesIn(Scenarios()),
                         ScenarioName);

}  // namespace
}  // namespace velmorax::testing
