// Starting and ending: the screen at start-up, the options, a missing document, Ctrl-C, and the
// files kept beside the document.
#include <string>
#include <vector>

#include "scenario.h"

namespace velmorax::testing {
namespace {

std::vector<Scenario> Scenarios() {
  // Read when gtest registers the tests, before any of them runs. The same bytes serve as the
  // input file and as the source of the expected index.
  const std::string sample = SampleDocument();
  return {
      {.name = "StartUpScreenOfTheSample",
       .files = {{"HEALTH.TXT", sample}},
       .arguments = {"HEALTH.TXT"},
       .steps = {{.shows = {"/HEALTH.TXT"},
                  .rows = {{.row = 1,
                            .text = " VELMORAX         ESC for Menu        F1 for help         "
                                    "Alt-X to quit",
                            .whole_row = true},
                           {.row = 2, .text = "VELMORAX HEALTH REFERENCE"},
                           {.row = 2, .column = 74, .text = "Page 1◄"},
                           {.row = 11, .column = 28, .text = "VELMORAX HEALTH REFERENCE"},
                           {.row = 0, .text = "  LINE = 1     SEARCH = DOWN       FILE = /"}},
                  .cells = {{.row = 1, .first = 1, .last = 80, .fg = 4, .bg = 7},
                            {.row = 2, .first = 1, .last = 79, .fg = 15, .bg = 4},
                            {.row = 2, .first = 80, .fg = 11, .bg = 4},
                            {.row = 21, .first = 1, .last = 80, .bg = 4},
                            {.row = 25, .first = 1, .last = 80, .fg = 4, .bg = 7}}}},
       .files_after = {{"HEALTH.ARD", "0/0/1/15/1/14\r\n/-1\r\n/-1\r\n"},
                       {"HEALTH.ARI", LineIndexOf(sample)}}},
      {.name = "MissingDocumentEndsWithOne",
       .arguments = {"NOSUCH"},
       .ready = "Could not find text file!",
       .steps = {{.keys = {"x"}}},
       .quit = false,
       .exit_status = 1,
       .files_absent = {"NOSUCH.ARD", "NOSUCH.ARI"}},
      {.name = "OptionQ_SavesNothingAndDeletesTheNewIndex",
       .files = {{"guide.txt", NumberedDocument(100)}},
       .arguments = {"guide.txt", "-Q"},
       .steps = {ShowsLine({"PageDown"}, 24)},
       .files_absent = {"guide.ARD", "guide.ARI"}},
      {.name = "OptionL_StartsAtTheLine",
       .files = {{"guide.txt", NumberedDocument(100)}},
       .arguments = {"guide.txt", "-l60"},
       .steps = {ShowsLine({}, 60)},
       .files_after = {{"guide.ARD", "0/0/60/15/1/14\r\n/-1\r\n/-1\r\n"}}},
      {.name = "OptionB_Monochrome",
       .files = {{"guide.txt", NumberedDocument(100)}},
       .arguments = {"guide.txt", "-B"},
       .steps = {{.rows = {StatusLine(1)},
                  .cells = {{.row = 1, .first = 1, .last = 80, .fg = 0, .bg = 7},
                            {.row = 2, .first = 1, .last = 79, .fg = 7, .bg = 0},
                            {.row = 2, .first = 80, .fg = 15, .bg = 0},
                            {.row = 25, .first = 1, .last = 80, .fg = 0, .bg = 7}}},
                 {.keys = {"Escape"},
                  .rows = {{.row = 1, .text = " VELMORAX:    Go"}},
                  .cells = {{.row = 1, .first = 2, .last = 10, .fg = 15, .bg = 4},
                            {.row = 1, .first = 13, .last = 17, .fg = 7, .bg = 0},
                            {.row = 1, .first = 20, .last = 26, .fg = 0, .bg = 7}}},
                 {.keys = {"Escape"}, .rows = {{.row = 1, .text = " VELMORAX         ESC"}}}},
       .files_after = {{"guide.ARD", "0/0/1/7/0/15\r\n/-1\r\n/-1\r\n"}}},
      {.name = "CtrlC_EndsAtOnceSavingNothing",
       .files = {{"guide.txt", NumberedDocument(100)}},
       .arguments = {"guide.txt"},
       .steps = {ShowsLine({"PageDown"}, 24), {.keys = {"C-c"}}},
       .quit = false,
       .exit_status = 130,
       .files_absent = {"guide.ARD"}},
  };
}

// ScenarioName puts each scenario's name into the test's name, so a single start-up case can be
// picked with a gtest filter.
INSTANTIATE_TEST_SUITE_P(StartUp, AcceptanceTest, ::testing::ValuesIn(Scenarios()), ScenarioName);

}  // namespace
}  // namespace velmorax::testing
