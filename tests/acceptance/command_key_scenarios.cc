// The command keys of the viewer (help, finds, chapter stops, bookmarks, leaving without saving)
// and steady scrolling, each key with the plain characters that share its code.
#include <functional>
#include <string>
#include <vector>

#include "scenario.h"

namespace velmorax::testing {
namespace {

// A key by its name in the scenario's name and by its tmux name.
struct Key {
  // Becomes the start of a test name, so punctuation is spelled out: the key ; is called
  // Semicolon.
  std::string name;
  // tmux writes Alt as M-, Ctrl as C- and Shift as S-. The semicolon needs a backslash, as tmux
  // would otherwise take it for the end of a command.
  std::string tmux;
};

// One scenario per key of a group, built from the key.
void AddForEach(std::vector<Scenario>& scenarios, const std::vector<Key>& keys,
                const std::string& what, const std::function<Scenario(const Key&)>& build) {
  for (const Key& key : keys) {
    Scenario scenario = build(key);
    // Replaces whatever name the builder gave, which is why the builders pass an empty one. F2
    // with PicksAChapterStop becomes F2_PicksAChapterStop.
    scenario.name = key.name + "_" + what;
    scenarios.push_back(std::move(scenario));
  }
}

const std::vector<std::string> kHelpBox = {" ESC:  Toggle VELMORAX menu bar",
                                           " F8:  Jump to Next Chapter Heading", " Alt-X: Quit",
                                           " thru   : Jump to Corresponding Bookmark"};

void AddHelpScenarios(std::vector<Scenario>& scenarios) {
  AddForEach(scenarios, {{"F1", "F1"}, {"Semicolon", "\\;"}}, "ShowsTheHelpBox",
             [](const Key& key) {
               // The box reaches down to row 25, over the bottom status line. Closing it therefore
               // has to bring back that line as well as the text, and x must do nothing beyond
               // closing.
               return OnGuide(
                   "", 1,
                   {{.keys = {key.tmux},
                     .shows = kHelpBox,
                     .rows = {{.row = 2, .column = 20, .text = "┌────"},
                              {.row = 3, .column = 20, .text = "│          VELMORAX HELP"},
                              {.row = 25, .column = 20, .text = "└────"}}},
                    {.keys = {"x"},
                     .hides = {"VELMORAX HELP"},
                     .rows = {StatusLine(1), {.row = 3, .text = "Line 2 of the test document"}}}});
             });
  scenarios.push_back(
      OnGuide("F1_DownClosesTheHelpBoxAndMovesDown", 1,
              {{.keys = {"F1"}, .shows = {"VELMORAX HELP"}}, ShowsLine({"Down"}, 2)}));
  // ShowsLine is given only keys and a line, so the check that the box is gone is added
  // afterwards. This has to happen before the next push_back, when back() would be another
  // scenario.
  scenarios.back().steps.back().hides = {"VELMORAX HELP"};
  // The second F1 closes the box and opens it again, so that Esc closes it, not the menu bar.
  scenarios.push_back(OnGuide("F1_InTheHelpBoxOpensItAgain", 1,
                              {{.keys = {"F1"}, .shows = {"VELMORAX HELP"}},
                               {.keys = {"F1"}, .shows = {"VELMORAX HELP"}},
                               {.keys = {"Escape"},
                                .hides = {"VELMORAX HELP"},
                                .rows = {{.row = 1, .text = " VELMORAX         ESC for Menu"}}}}));
}

void AddChapterScenarios(std::vector<Scenario>& scenarios) {
  const std::vector<Key> finds = {{"F2", "F2"}, {"AltC", "M-c"}, {"Dot", "."}, {"Less", "<"}};
  AddForEach(scenarios, finds, "PicksAChapterStop", [](const Key& key) {
    return OnGuideWithNotes("", 1,
                            {{.keys = {key.tmux},
                              .rows = {{.row = 2, .column = 20, .text = "┌─────"},
                                       {.row = 3, .column = 20, .text = "│ INTRODUCTION "},
                                       {.row = 4, .column = 20, .text = "│ MIDDLE PART "},
                                       {.row = 5, .column = 20, .text = "│ LAST PART "},
                                       {.row = 6, .column = 20, .text = "└─────"}}},
                             ShowsLine({"Down", "Enter"}, 50)});
  });
  scenarios.push_back(
      OnGuideWithNotes("F2_LeftWithEscStaysHere", 7,
                       {{.keys = {"F2"}, .shows = {"INTRODUCTION"}}, ShowsLine({"Escape"}, 7)}));
  scenarios.back().steps.back().hides = {"INTRODUCTION"};

  const std::vector<Key> adds = {{"F7", "F7"}, {"AltA", "M-a"}, {"CtrlCaret", "C-^"}, {"A", "A"}};
  AddForEach(scenarios, adds, "AddsAChapterStopHere", [](const Key& key) {
    // No question and no drawing: only the tones tell.
    Scenario scenario = OnGuide("", 42, {{.rang = false}, {.keys = {key.tmux}, .rang = true}});
    // Unlike Add in the menu, the key asks for no title and takes the text of the current line in
    // capitals. The file holds that one stop and the line of the run, 42.
    scenario.files_after = {
        {"guide.ARD", "1/0/42/15/1/14\r\nLINE 42 OF THE TEST DOCUMENT/42\r\n/-1\r\n/-1\r\n"}};
    return scenario;
  });

  const std::vector<Key> nexts = {{"F8", "F8"}, {"AltJ", "M-j"}, {"Dollar", "$"}, {"B", "B"}};
  AddForEach(scenarios, nexts, "GoesToTheNextChapterStop", [](const Key& key) {
    // The next stop is looked for below the current line: from 1 it is 10, and from 10 it is 50,
    // not 10 again.
    return OnGuideWithNotes("", 1, {ShowsLine({key.tmux}, 10), ShowsLine({key.tmux}, 50)});
  });
  // Below the last stop F8 does nothing: the Up after it starts from 90.
  scenarios.push_back(OnGuideWithNotes("F8_BelowTheLastStopDoesNothing", 90,
                                       {ShowsLine({"F8"}, 90), ShowsLine({"Up"}, 89)}));
}

void AddFindScenarios(std::vector<Scenario>& scenarios) {
  const std::vector<Key> keyword_finds = {
      {"F3", "F3"}, {"AltK", "M-k"}, {"Percent", "%"}, {"Equals", "="}};
  AddForEach(scenarios, keyword_finds, "FindsAKeyword", [](const Key& key) {
    Step found = ShowsLine({"Enter"}, 4);
    // The match fills columns 1 to 6; the other 21 of the line's 27 characters keep the text
    // colour. Terminal colour numbers have the red and blue bits of the PC's exchanged: 14 on 1
    // turns into 11 on 4, while 15 stays 15.
    found.cells = {{.row = 2, .first = 1, .last = 6, .fg = 11, .bg = 4},
                   {.row = 2, .first = 7, .last = 27, .fg = 15, .bg = 4}};
    return OnGuideWithNotes("", 1,
                            {{.keys = {key.tmux},
                              .rows = {{.row = 2, .column = 35, .text = "┌"},
                                       {.row = 3, .column = 35, .text = "│ line 4 "},
                                       {.row = 4, .column = 35, .text = "│ NOWHERE "}}},
                             found});
  });
  for (const char* name : {"F3_KeywordNowhereIsNotFound", "F3_LeftWithEscIsNotFound"}) {
    const bool esc = std::string(name).find("Esc") != std::string::npos;
    scenarios.push_back(OnGuideWithNotes(name, 7,
                                         {{.keys = {"F3"}, .shows = {"NOWHERE"}},
                                          {.keys = esc ? std::vector<std::string>{"Escape"}
                                                       : std::vector<std::string>{"Down", "Enter"},
                                           .shows = {"Keyword not found!"},
                                           .rang = true},
                                          ShowsLine({"x"}, 7)}));
    scenarios.back().steps.back().hides = {"Keyword not found!"};
  }

  const std::vector<Key> text_finds = {
      {"F5", "F5"}, {"AltF", "M-f"}, {"Exclamation", "!"}, {"Question", "?"}};
  AddForEach(scenarios, text_finds, "FindsATypedText", [](const Key& key) {
    Step found = ShowsLine({"line 7", "Enter"}, 7);
    found.cells = {{.row = 2, .first = 1, .last = 6, .fg = 11, .bg = 4}};
    return OnGuide("", 1, {{.keys = {key.tmux}, .shows = {"Enter text to search for"}}, found});
  });
  scenarios.push_back(OnGuide("F5_TextNowhereIsNotFound", 7,
                              {{.keys = {"F5"}, .shows = {"Enter text to search for"}},
                               {.keys = {"zzz", "Enter"}, .shows = {"Text not found"}},
                               ShowsLine({"x"}, 7)}));

  const std::vector<Key> repeats = {
      {"F6", "F6"}, {"AltL", "M-l"}, {"CtrlL", "C-l"}, {"Ampersand", "&"}, {"At", "@"}};
  AddForEach(scenarios, repeats, "RepeatsTheLastFind", [](const Key& key) {
    return OnGuide("", 1,
                   {{.keys = {"F5"}, .shows = {"Enter text to search for"}},
                    ShowsLine({"line 1", "Enter"}, 10),
                    ShowsLine({key.tmux}, 11),
                    ShowsLine({key.tmux}, 12)});
  });
  // Before any find the last text is "F6", which the document does not hold.
  scenarios.push_back(
      OnGuide("F6_FirstSearchesForF6", 7,
              {{.keys = {"F6"}, .shows = {"Text not found"}}, ShowsLine({"x"}, 7)}));
}

void AddBookmarkScenarios(std::vector<Scenario>& scenarios) {
  const std::vector<Key> finds = {{"F4", "F4"}, {"AltM", "M-m"}, {"Greater", ">"}};
  AddForEach(scenarios, finds, "PicksABookmark", [](const Key& key) {
    return OnGuide("", 30,
                   {ShowsLine({"S-F3", "Home"}, 1),
                    {.keys = {key.tmux},
                     .rows = {{.row = 2, .column = 60, .text = "┌──"},
                              {.row = 3, .column = 60, .text = "│ 1: Not Set "},
                              {.row = 5, .column = 60, .text = "│ 3: Line 30 "},
                              {.row = 12, .column = 60, .text = "│ 10: Not Set "}}},
                    ShowsLine({"Down", "Down", "Enter"}, 30)});
  });
  // In the order of the bookmarks, so n - 1 is the index here and in the two arrays below. On the
  // PC, Shift-F1 to Shift-F10 have the extended codes 84 to 93, which are the characters T to ];
  // Alt-F1 to Alt-F10 have 104 to 113, h to q.
  const char* kPlainSets[] = {"T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]"};
  const char* kPlainSetNames[] = {"T", "U", "V",           "W",         "X",
                                  "Y", "Z", "LeftBracket", "Backslash", "RightBracket"};
  const char* kPlainJumps[] = {"h", "i", "j", "k", "l", "m", "n", "o", "p", "q"};
  for (int n = 1; n <= 10; ++n) {
    const std::string number = std::to_string(n);
    const std::string entry = "│ " + number + ": Line " + std::to_string(20 + n) + " ";
    const int row = 2 + n;
    for (const Key& key :
         {Key{"ShiftF" + number, "S-F" + number}, Key{kPlainSetNames[n - 1], kPlainSets[n - 1]}}) {
      // The first step sends no key and expects no tone, so the tone in the second belongs to the
      // key. The list then shows both number and line. Its other entries are "Not Set", so that
      // text disappears when the list closes.
      scenarios.push_back(
          OnGuide(key.name + "_SetsBookmark" + number, 20 + n,
                  {{.rang = false},
                   {.keys = {key.tmux}, .rang = true},
                   {.keys = {"F4"}, .rows = {{.row = row, .column = 60, .text = entry}}},
                   {.keys = {"Escape"}, .hides = {"Not Set"}}}));
    }
    for (const Key& key :
         {Key{"AltF" + number, "M-F" + number}, Key{kPlainJumps[n - 1], kPlainJumps[n - 1]}}) {
      // Home first moves away from the marked line; a jump from that line to itself would prove
      // nothing.
      scenarios.push_back(
          OnGuide(key.name + "_GoesToBookmark" + number, 20 + n,
                  {ShowsLine({"S-F" + number, "Home"}, 1), ShowsLine({key.tmux}, 20 + n)}));
    }
  }
  scenarios.push_back(OnGuide("AltF3_NotSetGoesToLine0", 30, {ShowsLine({"M-F3"}, 0)}));
}

void AddExitWithoutSaveScenarios(std::vector<Scenario>& scenarios) {
  scenarios.push_back(OnGuide("CtrlP_AnsweredNGoesOn", 30,
                              {{.keys = {"C-p"}, .shows = {"Exit without save? Y/N"}},
                               ShowsLine({"n"}, 30),
                               ShowsLine({"Down"}, 31)}));
  // Index 1 is the step that answers n.
  scenarios.back().steps[1].hides = {"Exit without save? Y/N"};
  scenarios.back().files_after = {{"guide.ARD", "0/0/31/15/1/14\r\n/-1\r\n/-1\r\n"}};
  for (const auto& [name, key, answer] :
       {std::tuple{"CtrlP_AnsweredYQuitsWithoutSaving", "C-p", "y"},
        std::tuple{"AltQ_AnsweredYQuitsWithoutSaving", "M-q", "Y"}}) {
    Scenario scenario = OnGuide(name, 30,
                                {{.keys = {key}, .shows = {"Exit without save? Y/N"}},
                                 {.keys = {answer}, .shows = {"PRESS ANY KEY"}},
                                 {.keys = {"Enter"}}});
    // The answer already leaves the program, so the scenario must not quit it again.
    scenario.quit = false;
    scenario.files_absent = {"guide.ARD"};
    // Only the notes are left unsaved: the line index of the 100 lines is expected on disk all the
    // same.
    scenario.files_after = {{"guide.ARI", LineIndexOf(NumberedDocument(100))}};
    scenarios.push_back(scenario);
  }
}

// Each digit scrolls one line at once; the next key is seen only after the digit's pause
// (4.5 s for 0 down to 0.45 s for 9), so that on 25 lines the Down after it moves once more.
void AddScrollScenarios(std::vector<Scenario>& scenarios) {
  for (int digit = 0; digit <= 9; ++digit) {
    const std::string key = std::to_string(digit);
    Scenario scenario =
        OnGuide("Digit" + key + "_ScrollsSteadily", 1,
                {{.keys = {key},
                  .rows = {StatusLine(2), {.row = 24, .text = "Line 24 of the test document"}}},
                 ShowsLine({"Down"}, 3)});
    scenario.files = {{"guide.txt", NumberedDocument(25)}};
    scenarios.push_back(scenario);
  }
  scenarios.push_back(
      OnGuide("Digit9_ScrollsToTheEndAndStops", 70,
              {{.keys = {"9"},
                .rows = {StatusLine(77), {.row = 24, .text = "Line 99 of the test document"}}},
               ShowsLine({"Down"}, 78)}));
  // A digit typed while scrolling changes the rate: 0 would take 4.5 s a line.
  Scenario faster = OnGuide("Digit0_Then9ScrollsFaster", 1,
                            {{.keys = {"0"}, .rows = {StatusLine(2)}},
                             {.keys = {"9"}, .rows = {StatusLine(7)}},
                             ShowsLine({"Up"}, 6)});
  // With 30 lines the scrolling stops at 30 - 23 = 7. The five steps from 2 to 7 take about 2.25 s
  // at the rate of 9 but would take 22.5 s at that of 0.
  faster.files = {{"guide.txt", NumberedDocument(30)}};
  scenarios.push_back(faster);
}

std::vector<Scenario> Scenarios() {
  std::vector<Scenario> scenarios;
  AddHelpScenarios(scenarios);
  AddChapterScenarios(scenarios);
  AddFindScenarios(scenarios);
  AddBookmarkScenarios(scenarios);
  AddExitWithoutSaveScenarios(scenarios);
  AddScrollScenarios(scenarios);
  return scenarios;
}

// All groups share one suite, so the names have to differ across the groups too; key and suffix
// together see to that.
INSTANTIATE_TEST_SUITE_P(CommandKeys, AcceptanceTest, ::testing::ValuesIn(Scenarios()),
                         ScenarioName);

}  // namespace
}  // namespace velmorax::testing
