// Every item of the Chapter pull-down and of its Make menu, checked on the screen and in the
// annotation file written at the end.
#include <string>
#include <vector>

#include "scenario.h"

namespace velmorax::testing {
namespace {

// Stands in the first row of the pull-down, so scenarios look for it to tell whether the Chapter
// pull-down is open. The blanks inside have to match the drawn row.
constexpr char kFind[] = "Find     F2";
// Add and Edit both ask with this prompt; once it is gone after Enter, the question is closed.
constexpr char kTitlePrompt[] = "Text for chapter stop";

// guide.ARD after a run that ends on a line, with these chapter lines ("TITLE/line").
std::string NotesWith(const std::vector<std::string>& chapters, int line) {
  std::string notes =
      std::to_string(chapters.size()) + "/2/" + std::to_string(line) + "/15/1/14\r\n";
  // The stops are written in the order given, so callers have to pass them in line order.
  for (const std::string& chapter : chapters) {
    notes += chapter + "\r\n";
  }
  return notes + "line 4\r\nNOWHERE\r\n/-1\r\n/-1\r\n";
}

// A run from line 30 that ends on end_line.
Scenario Chapter(std::string name, std::vector<Step> steps, std::vector<std::string> chapters,
                 int end_line = 30) {
  // Starting with notes gives Find, Edit, Delete and Sort stops to work on without adding them
  // first.
  Scenario scenario = OnGuideWithNotes(std::move(name), 30, std::move(steps));
  scenario.files_after = {{"guide.ARD", NotesWith(chapters, end_line)}};
  return scenario;
}

// The chapter pick list beside the pull-down, its frame from the row below the chosen item, with
// these titles from its first row.
Step ShowsList(std::vector<std::string> keys, int top, const std::vector<std::string>& titles) {
  // The value of top is the row after the item's own: Find is in row 3, so its list starts in row
  // 4, Edit's in row 6 and Delete's in row 7. Only the left end of the frame is given, which
  // leaves the width of the list open.
  Step step{.keys = std::move(keys), .rows = {{.row = top, .column = 25, .text = "┌───"}}};
  // Title i is expected in row top + 1 + i, so with top 4 the first three are in rows 5, 6 and 7.
  // Titles at the end may be left out when they do not matter: Chapter_Edit gives two of three.
  for (std::size_t i = 0; i < titles.size(); ++i) {
    // The blank after the title ends it, so a longer title that starts with the same words does
    // not match.
    step.rows.push_back(
        {.row = top + 1 + static_cast<int>(i), .column = 25, .text = "│ " + titles[i] + " "});
  }
  return step;
}

// A question answered with a key, back in the Chapter pull-down.
std::vector<Step> Answered(std::vector<std::string> keys, const std::string& question,
                           const std::string& answer) {
  // The first step expects the question before the second sends the answer. Its keys may be the
  // letter of a menu item or, as in Delete, the Enter that picks a stop from the list.
  return {{.keys = std::move(keys), .shows = {question}},
          {.keys = {answer}, .shows = {kFind}, .hides = {question}}};
}

// A document for the makers: marker lines, numbered and lettered headings, capitals.
const std::vector<std::string> kBook = {"The book of health",
                                        "CHAPTER",
                                        "heart and lungs",
                                        "1. Introduction",
                                        "1.1. Scope",
                                        "1.1.1 Terms",
                                        "2 Methods",
                                        "CHAPTER",
                                        "digestion",
                                        "INTRODUCTION",
                                        "Introduction",
                                        "SECTION 2",
                                        "NOTES:",
                                        "A. Anatomy",
                                        "B.1. Heart",
                                        "a. note",
                                        "Chapter",
                                        "the end",
                                        "last line"};

// A run of one maker on the book, from the Make menu back to the Chapter pull-down; the
// stops it made are in book.ARD.
Scenario Make(std::string name, std::vector<Step> maker, const std::string& notes) {
  // The run starts without notes, so the stops in book.ARD can only come from the maker. After the
  // maker's own steps, one step without keys expects the Find item to show and the Make menu to be
  // gone; only then are the menus left.
  return {.name = std::move(name),
          .files = {{"book.txt", DocumentOf(kBook)}},
          .arguments = {"book.txt"},
          .steps = Join({OpenPullDown("c", kFind),
                         {{.keys = {"m"}, .shows = {"Textual", "Procedural", "UpperCase"}}},
                         std::move(maker),
                         {{.shows = {kFind}, .hides = {"Procedural"}}},
                         LeaveMenus(kFind)}),
          .files_after = {{"book.ARD", notes}}};
}

std::vector<Scenario> Scenarios() {
  // Chapter_SortByTitleAndBack needs these steps twice: Escape in the list that Find opens closes
  // the whole menu bar, so the pull-down has to be opened anew.
  const std::vector<Step> open = OpenPullDown("c", kFind);
  const std::vector<std::string> guide = {"INTRODUCTION/10", "MIDDLE PART/50", "LAST PART/90"};
  return {
      Chapter("Chapter_ShowsItsItems",
              Join({open,
                    {{.rows = {{.row = 2, .column = 18, .text = "┌─────────────┐"},
                               {.row = 3, .column = 18, .text = "│ Find     F2 │"},
                               {.row = 4, .column = 18, .text = "│ Add      F7 │"},
                               {.row = 5, .column = 18, .text = "│ Edit        │"},
                               {.row = 6, .column = 18, .text = "│ Delete      │"},
                               {.row = 7, .column = 18, .text = "│ Sort LINE   │"},
                               {.row = 8, .column = 18, .text = "│ --------    │"},
                               {.row = 9, .column = 18, .text = "│ Clear       │"},
                               {.row = 10, .column = 18, .text = "│ Make        │"},
                               {.row = 11, .column = 18, .text = "│ Remove      │"},
                               {.row = 12, .column = 18, .text = "└─────────────┘"}}}},
                    LeaveMenus(kFind)}),
              guide),
      Chapter("Chapter_Find",
              Join({open,
                    {ShowsList({"f"}, 4, {"INTRODUCTION", "MIDDLE PART", "LAST PART"})},
                    {ShowsLine({"Down", "Enter"}, 50)}}),
              guide, 50),
      Chapter("Chapter_FindLeftWithEscClosesTheBar",
              Join({open,
                    {ShowsList({"f"}, 4, {"INTRODUCTION"})},
                    {{.keys = {"Escape"},
                      .hides = {"INTRODUCTION"},
                      .rows = {TopStatusLine(), StatusLine(30)}}}}),
              guide),
      Chapter("Chapter_AddTakesTheEditedTitleInCapitals",
              Join({open,
                    {{.keys = {"a"}, .shows = {"Add line 30 as chapter? Y/N"}},
                     {.keys = {"y"}, .shows = {kTitlePrompt, "LINE 30 OF THE TEST DOCUMENT"}},
                     {.keys = {"C-y", "liver", "Enter"}, .shows = {kFind}, .hides = {kTitlePrompt}},
                     ShowsList({"f"}, 4, {"INTRODUCTION", "LIVER", "MIDDLE PART"})},
                    {{.keys = {"Escape"}, .rows = {TopStatusLine()}}}}),
              {"INTRODUCTION/10", "LIVER/30", "MIDDLE PART/50", "LAST PART/90"}),
      Chapter("Chapter_AddAnsweredNoAddsNothing",
              Join({open, Answered({"a"}, "Add line 30 as chapter? Y/N", "n"), LeaveMenus(kFind)}),
              guide),
      Chapter(
          "Chapter_Edit",
          Join({open,
                {ShowsList({"e"}, 6, {"INTRODUCTION", "MIDDLE PART"})},
                {{.keys = {"Down", "Enter"}, .shows = {kTitlePrompt, "MIDDLE PART"}},
                 {.keys = {"C-y", "heart", "Enter"}, .shows = {kFind}, .hides = {kTitlePrompt}}},
                LeaveMenus(kFind)}),
          {"INTRODUCTION/10", "HEART/50", "LAST PART/90"}),
      Chapter("Chapter_Delete",
              Join({open,
                    {ShowsList({"d"}, 7, {"INTRODUCTION"})},
                    Answered({"Enter"}, "Delete chapter stop INTRODUCTION?", "y"),
                    LeaveMenus(kFind)}),
              {"MIDDLE PART/50", "LAST PART/90"}),
      Chapter("Chapter_DeleteAnsweredNoKeepsTheStop",
              Join({open,
                    {ShowsList({"d"}, 7, {"INTRODUCTION"})},
                    Answered({"Enter"}, "Delete chapter stop INTRODUCTION?", "x"),
                    LeaveMenus(kFind)}),
              guide),
      // The file keeps the stops in line order whatever the order shown.
      Chapter("Chapter_SortByTitleAndBack",
              Join({open,
                    {{.keys = {"s"}, .shows = {"Sort ALPHA"}},
                     ShowsList({"f"}, 4, {"INTRODUCTION", "LAST PART", "MIDDLE PART"}),
                     {.keys = {"Escape"}, .rows = {TopStatusLine()}}},
                    open,
                    {{.keys = {"s"}, .shows = {"Sort LINE "}},
                     ShowsList({"f"}, 4, {"INTRODUCTION", "MIDDLE PART", "LAST PART"}),
                     {.keys = {"Escape"}, .rows = {TopStatusLine()}}}}),
              guide),
      // After Clear, Find has nothing to offer and closes the bar at once.
      Chapter(
          "Chapter_Clear",
          Join({open,
                Answered({"c"}, "Clear all chapter stops? Y/N", "y"),
                {{.keys = {"f"}, .hides = {kFind}, .rows = {TopStatusLine(), StatusLine(30)}}}}),
          {}),
      Chapter("Chapter_ClearAnsweredNoKeepsThem",
              Join({open, Answered({"c"}, "Clear all chapter stops? Y/N", "n"), LeaveMenus(kFind)}),
              guide),
      [] {
        // Chapter() does not suit here, as it brings its own notes and expects two keyword lines.
        // The lambda lets the files be set after OnGuide has made the scenario and still yields
        // one list element.
        Scenario scenario =
            OnGuide("Chapter_RemoveDeletesStopsSharingALine", 30,
                    Join({OpenPullDown("c", kFind),
                          {{.keys = {"r"}, .rang = true}},
                          {ShowsList({"f"}, 4, {"SAME", "OTHER"})},
                          {{.keys = {"Escape"}, .hides = {"OTHER"}, .rows = {TopStatusLine()}}}}));
        scenario.files.push_back(
            {"guide.ARD",
             "4/0/1/15/1/14\r\nSAME/10\r\nSAME/10\r\nSAME/10\r\nOTHER/25\r\n/-1\r\n/-1\r\n"});
        scenario.files_after = {
            {"guide.ARD", "2/0/30/15/1/14\r\nSAME/10\r\nOTHER/25\r\n/-1\r\n/-1\r\n"}};
        return scenario;
      }(),
      Make("Chapter_MakeTextual",
           {{.keys = {"t"}, .shows = {"Text to indicate chapter stop:"}},
            {.keys = {"CHAPTER", "Enter"}, .shows = {"Line offset from text (+/-):"}},
            {.keys = {"1", "Enter"}, .shows = {"Prefix for entry:"}},
            {.keys = {"Part ", "Enter"}}},
           "2/0/1/15/1/14\r\nPART HEART AND LUNGS/3\r\nPART DIGESTION/9\r\n/-1\r\n/-1\r\n"),
      Make("Chapter_MakeTextualWithANegativeOffset",
           {{.keys = {"t"}, .shows = {"Text to indicate chapter stop:"}},
            {.keys = {"CHAPTER", "Enter"}, .shows = {"Line offset from text (+/-):"}},
            {.keys = {"-1", "Enter"}, .shows = {"Prefix for entry:"}},
            {.keys = {"Enter"}}},
           "2/0/1/15/1/14\r\nTHE BOOK OF HEALTH/1\r\n2 METHODS/7\r\n/-1\r\n/-1\r\n"),
      Make("Chapter_MakeProceduralNumeric",
           {{.keys = {"p"}, .shows = {"Numeric or Alphabetic section numbering?  N/A"}},
            {.keys = {"n"}}},
           "3/0/1/15/1/14\r\n1. INTRODUCTION/4\r\n- 1.1. SCOPE/5\r\n- 1.1.1 "
           "TERMS/6\r\n/-1\r\n/-1\r\n"),
      Make("Chapter_MakeProceduralAlphabetic",
           {{.keys = {"p"}, .shows = {"Numeric or Alphabetic section numbering?  N/A"}},
            {.keys = {"a"}}},
           "2/0/1/15/1/14\r\nA. ANATOMY/14\r\n- B.1. HEART/15\r\n/-1\r\n/-1\r\n"),
      Make("Chapter_MakeUpperCase", {{.keys = {"u"}}},
           "4/0/1/15/1/14\r\nCHAPTER/2\r\nCHAPTER/8\r\nINTRODUCTION/10\r\nNOTES:/13\r\n/-1\r\n/"
           "-1\r\n"),
  };
}

// ScenarioName supplies the test names, which GoogleTest requires to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(ChapterMenu, AcceptanceTest, ::testing::ValuesIn(Scenarios()),
                         ScenarioName);

}  // namespace
}  // namespace velmorax::testing
