// Every item of the Screen pull-down (the colours checked in the cells, the offset in the rows)
// and of the Dump pull-down (the bytes written to a file or to the print spooler).
#include <string>
#include <vector>

#include "scenario.h"

namespace velmorax::testing {
namespace {

constexpr char kForeground[] = "Foreground WHITE";
constexpr char kDumpScreen[] = "│ Screen  │";
constexpr char kDestination[] = "Output to file or printer? F/P";

// guide.ARD after a run that ends on line 30 with these colours.
std::string NotesWithColours(int foreground, int background, int highlight) {
  return "0/0/30/" + std::to_string(foreground) + "/" + std::to_string(background) + "/" +
         std::to_string(highlight) + "\r\n/-1\r\n/-1\r\n";
}

// A colour picked from the list of item's letter, the n-th name (0 for the first), then the bar
// left with Esc: the menu always closes it.
std::vector<Step> PickColour(const std::string& letter, int n, const std::string& item) {
  Step pick = {.keys = {}, .shows = {item}};
  for (int i = 0; i < n; ++i) {
    pick.keys.push_back("Down");
  }
  pick.keys.push_back("Enter");
  return Join({OpenPullDown("s", kForeground),
               {{.keys = {letter}, .shows = {"│ BLACK ", "│ LIGHT GRAY "}},
                pick,
                {.keys = {"Escape"}, .hides = {item}, .rows = {TopStatusLine(), StatusLine(30)}}}});
}

// Screen Offset answered with each number in turn, with the offset it gives; whether the first
// answer sounds the tone of a refusal.
std::vector<Step> Offsets(const std::vector<std::pair<std::string, int>>& answers, bool refused) {
  std::vector<Step> steps = OpenPullDown("s", kForeground);
  for (const auto& [answer, offset] : answers) {
    steps.push_back({.keys = {"s"}, .shows = {"Offset by how many lines?"}});
    steps.push_back({.keys = {answer, "Enter"},
                     .shows = {"Screen Offset: " + std::to_string(offset) + " "},
                     .hides = {"Offset by how many lines?"}});
  }
  steps[3].rang = refused;
  steps.push_back({.keys = {"Escape"}, .rows = {TopStatusLine(), StatusLine(30)}});
  return steps;
}

// The current line on the text row below offset rows of the lines before it.
Step ShowsOffset(int offset) {
  std::string text = "Line 30 of the test document";
  text.resize(79, ' ');
  return {.rows = {{.row = 2, .text = "Line " + std::to_string(30 - offset) + " of the test"},
                   {.row = 2 + offset, .text = text + "◄"}}};
}

std::vector<Scenario> ScreenScenarios() {
  auto colours = [](std::string name, std::vector<Step> steps, int fg, int bg, int hl) {
    Scenario scenario = OnGuide(std::move(name), 30, std::move(steps));
    scenario.files_after = {{"guide.ARD", NotesWithColours(fg, bg, hl)}};
    return scenario;
  };
  std::vector<Step> background = PickColour("b", 2, "Background GREEN");
  background[2].hides = {"DARK GRAY"};  // the dark colours only
  return {
      OnGuide("Screen_ShowsItsItems", 30,
              Join({OpenPullDown("s", kForeground),
                    {{.rows = {{.row = 3, .column = 52, .text = "│ Foreground WHITE       │"},
                               {.row = 4, .column = 52, .text = "│ Background BLUE        │"},
                               {.row = 5, .column = 52, .text = "│ Highlights YELLOW      │"},
                               {.row = 6, .column = 52, .text = "│ -------------          │"},
                               {.row = 7, .column = 52, .text = "│ Screen Offset: 0       │"}}},
                     {.keys = {"Escape"}, .rows = {TopStatusLine()}}}})),
      // Light red text; the status lines take its dark half, red, as their background.
      colours("Screen_ForegroundLightRed",
              Join({PickColour("f", 12, "Foreground LIGHT RED"),
                    {{.cells = {{.row = 2, .first = 1, .last = 28, .fg = 9, .bg = 4},
                                {.row = 0, .first = 1, .last = 60, .fg = 4, .bg = 1},
                                {.row = 1, .first = 1, .last = 60, .fg = 4, .bg = 1}}}}}),
              12, 1, 14),
      colours("Screen_BackgroundGreen",
              Join({background,
                    {{.cells = {{.row = 2, .first = 1, .last = 79, .fg = 15, .bg = 2},
                                {.row = 0, .first = 1, .last = 60, .fg = 2, .bg = 7}}}}}),
              15, 2, 14),
      colours("Screen_HighlightsLightCyan",
              Join({PickColour("h", 11, "Highlights LIGHT CYAN"),
                    {{.cells = {{.row = 2, .first = 80, .fg = 14, .bg = 4},
                                {.row = 2, .first = 1, .last = 28, .fg = 15, .bg = 4}}}}}),
              15, 1, 11),
      OnGuide("Screen_OffsetShowsLinesAboveTheCurrentOne", 30,
              Join({Offsets({{"5", 5}}, false), {ShowsOffset(5)}})),
      // 0, 22 and -1 are refused with a low tone; 21 (text rows - 2) is the most.
      OnGuide(
          "Screen_OffsetRefusesNumbersOutsideItsRange", 30,
          Join({Offsets({{"0", 0}, {"22", 0}, {"-1", 0}, {"21", 21}}, true), {ShowsOffset(21)}})),
  };
}

// Lines first..last of the numbered document of 100 lines as a dump writes them.
std::string Dumped(int first, int last) {
  std::string bytes;
  for (int n = first; n <= last; ++n) {
    bytes += (n <= 100 ? "Line " + std::to_string(n) + " of the test document" : "") + "\r\n";
  }
  return bytes;
}

// A dump through the item's letter into out.txt; answer_existing is the key for an existing file.
std::vector<Step> DumpToFile(const std::string& letter, const std::string& answer_existing = "") {
  std::vector<Step> steps = Join(
      {OpenPullDown("d", kDumpScreen),
       {{.keys = {letter}, .shows = {kDestination}}, {.keys = {"f"}, .shows = {"File name?"}}}});
  if (answer_existing.empty()) {
    steps.push_back({.keys = {"out.txt", "Enter"}, .hides = {"File name?"}});
  } else {
    steps.push_back(
        {.keys = {"out.txt", "Enter"}, .shows = {"Append or Overwrite existing file? A/O"}});
    steps.push_back({.keys = {answer_existing}, .hides = {"Append or Overwrite"}});
  }
  return steps;
}

// The range asked for after the file is named.
std::vector<Step> Range(const std::string& first, const std::string& last) {
  return {{.shows = {"Starting line"}},
          {.keys = {first, "Enter"}, .shows = {"Finishing line"}},
          {.keys = {last, "Enter"}, .hides = {"Finishing line"}}};
}

const std::vector<Step> kDumped = {{.rows = {TopStatusLine(), StatusLine(30)}}};

Scenario Dump(std::string name, int start_line, std::vector<Step> steps, std::string out,
              std::string before = "") {
  Scenario scenario = OnGuideWithNotes(std::move(name), start_line, std::move(steps));
  if (!before.empty()) {
    scenario.files.push_back({"out.txt", std::move(before)});
  }
  scenario.files_after = {{"out.txt", std::move(out)}};
  return scenario;
}

// A spooler that keeps what it is given in the file "printed".
Scenario WithPrinter(Scenario scenario) {
  scenario.files.push_back(
      {"bin/lp", "#!/bin/sh\nexec cat > \"$(dirname \"$0\")/../printed\"\n", true});
  scenario.environment = {"PATH={dir}/bin:/usr/bin:/bin"};
  return scenario;
}

std::vector<Scenario> DumpScenarios() {
  return {
      Dump("Dump_ScreenToANewFile", 30, Join({DumpToFile("s"), kDumped}), Dumped(30, 53)),
      Dump("Dump_ScreenNearTheEndWritesEmptyLines", 90, Join({DumpToFile("s")}), Dumped(90, 113)),
      Dump("Dump_ScreenAppends", 30, Join({DumpToFile("s", "a"), kDumped}),
           "old\r\n" + Dumped(30, 53), "old\r\n"),
      Dump("Dump_AppendingCutsTheEndMark", 30, Join({DumpToFile("s", "a"), kDumped}),
           "old\r\n" + Dumped(30, 53), "old\r\n\x1a"),
      Dump("Dump_ScreenOverwrites", 30, Join({DumpToFile("s", "O"), kDumped}), Dumped(30, 53),
           "old\r\n"),
      Dump("Dump_OtherKeyForAnExistingFileCancels", 30,
           Join({DumpToFile("s", "x"),
                 {{.hides = {kDumpScreen}, .rows = {MenuBarRow()}},
                  {.keys = {"Escape"}, .rows = {TopStatusLine()}}}}),
           "old\r\n", "old\r\n"),
      Dump("Dump_ChapterHoldingTheCurrentLine", 30, Join({DumpToFile("c"), kDumped}),
           Dumped(10, 49)),
      Dump("Dump_LastChapterRunsToTheEnd", 95, Join({DumpToFile("c")}), Dumped(90, 100)),
      // Before the first stop there is no chapter: the file is made empty, the menu stays.
      Dump("Dump_ChapterBeforeTheFirstStopWritesNothing", 5,
           Join({DumpToFile("c"), {{.shows = {kDumpScreen}}}, LeaveMenus(kDumpScreen)}), ""),
      Dump("Dump_Lines", 30, Join({DumpToFile("l"), Range("5", "8"), kDumped}), Dumped(5, 8)),
      Dump("Dump_LinesPastTheEndStopAtTheLastLine", 30,
           Join({DumpToFile("l"), Range("98", "200"), kDumped}), Dumped(98, 100)),
      Dump("Dump_LinesBackwardsWriteLine1", 30, Join({DumpToFile("l"), Range("50", "10"), kDumped}),
           Dumped(1, 1)),
      Dump("Dump_EmptyFileNameCannotBeOpened", 30,
           Join({OpenPullDown("d", kDumpScreen),
                 {{.keys = {"s"}, .shows = {kDestination}},
                  {.keys = {"f"}, .shows = {"File name?"}},
                  {.keys = {"Enter"}, .shows = {"Could not open file!"}},
                  {.keys = {"x"}, .shows = {kDumpScreen}, .hides = {"Could not open file!"}}},
                 LeaveMenus(kDumpScreen)}),
           "old\r\n", "old\r\n"),
      [] {
        Scenario scenario =
            WithPrinter(OnGuide("Dump_ScreenToThePrinter", 30,
                                Join({OpenPullDown("d", kDumpScreen),
                                      {{.keys = {"s"}, .shows = {kDestination}},
                                       {.keys = {"p"}, .shows = {"Please turn on printer"}},
                                       {.keys = {"x"}, .hides = {"Please turn on printer"}}},
                                      kDumped})));
        scenario.files_after = {{"printed", Dumped(30, 53)}};
        return scenario;
      }(),
      [] {
        Scenario scenario =
            WithPrinter(OnGuide("Dump_EscForTheDestinationPrints", 30,
                                Join({OpenPullDown("d", kDumpScreen),
                                      {{.keys = {"l"}, .shows = {kDestination}},
                                       {.keys = {"Escape"}, .shows = {"Please turn on printer"}},
                                       {.keys = {"x"}, .hides = {"Please turn on printer"}}},
                                      Range("3", "4"),
                                      kDumped})));
        scenario.files_after = {{"printed", Dumped(3, 4)}};
        return scenario;
      }(),
  };
}

std::vector<Scenario> Scenarios() {
  std::vector<Scenario> scenarios = ScreenScenarios();
  std::vector<Scenario> dumps = DumpScenarios();
  scenarios.insert(scenarios.end(), dumps.begin(), dumps.end());
  return scenarios;
}

INSTANTIATE_TEST_SUITE_P(OutputMenus, AcceptanceTest, ::testing::ValuesIn(Scenarios()),
                         ScenarioName);

}  // namespace
}  // namespace velmorax::testing
