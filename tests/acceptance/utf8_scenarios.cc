// UTF-8 documents in a UTF-8 terminal: characters in their columns, a wide one in two, searches
// typed with accents, in either case; and a code-page-437 document as it always showed.
#include <string>
#include <vector>

#include "scenario.h"

namespace velmorax::testing {
namespace {

std::vector<std::string> Utf8Lines() {
  std::vector<std::string> lines = {"Café crème — naïve résumé", "中文 wide", "Ελλάδα кириллица"};
  for (int n = 4; n <= 9; ++n) {
    lines.push_back("filler " + std::to_string(n));
  }
  lines.push_back("la crème brûlée");
  lines.push_back("the end");
  return lines;
}

std::vector<Scenario> Scenarios() {
  return {
      {.name = "Utf8_RowsAWideCharacterAndATypedAccentedSearch",
       .files = {{"notes.txt", DocumentOf(Utf8Lines())}},
       .arguments = {"notes.txt"},
       .steps = {{.rows = {{.row = 2, .text = "Café crème — naïve résumé"},
                           {.row = 3, .text = "中文 wide"},
                           {.row = 4, .text = "Ελλάδα кириллица"},
                           {.row = 0, .text = "  LINE = 1     SEARCH = DOWN       FILE = /"}}},
                 {.keys = {"F5"}, .shows = {"Enter text to search for"}},
                 // "brûlée" starts after the 9 columns of "la crème ".
                 {.keys = {"brûlée", "Enter"},
                  .rows = {StatusLine(10), {.row = 2, .text = "la crème brûlée"}},
                  .cells = {{.row = 2, .first = 1, .last = 9, .fg = 15, .bg = 4},
                            {.row = 2, .first = 10, .last = 15, .fg = 11, .bg = 4},
                            {.row = 2, .first = 16, .last = 79, .bg = 4}}}},
       .files_after = {{"notes.ARD", "0/0/10/15/1/14\r\n/-1\r\n/-1\r\n"}}},
      // Capitals typed with accents find the small letters, by their columns.
      {.name = "Utf8_ACapitalSearchFindsTheSmallLetters",
       .files = {{"notes.txt", DocumentOf(Utf8Lines())}},
       .arguments = {"notes.txt"},
       .steps = {{.keys = {"F5"}, .shows = {"Enter text to search for"}},
                 {.keys = {"CRÈME BRÛLÉE", "Enter"},
                  .rows = {StatusLine(10), {.row = 2, .text = "la crème brûlée"}},
                  .cells = {{.row = 2, .first = 1, .last = 3, .fg = 15, .bg = 4},
                            {.row = 2, .first = 4, .last = 15, .fg = 11, .bg = 4},
                            {.row = 2, .first = 16, .last = 79, .bg = 4}}}},
       .files_after = {{"notes.ARD", "0/0/10/15/1/14\r\n/-1\r\n/-1\r\n"}}},
      // Box-drawing bytes are no UTF-8: the document shows a glyph a byte.
      {.name = "Cp437_BoxDrawingBytesShowAsBefore",
       .files = {{"box.txt", "\xda\xc4\xc4\xbf\r\n\xb3 Caf\x82 \xb3\r\n\xc0\xc4\xc4\xd9\r\n"}},
       .arguments = {"box.txt"},
       .steps = {{.rows = {{.row = 2, .text = "┌──┐"},
                           {.row = 3, .text = "│ Café │"},
                           {.row = 4, .text = "└──┘"}}}}},
  };
}

INSTANTIATE_TEST_SUITE_P(Utf8, AcceptanceTest, ::testing::ValuesIn(Scenarios()), ScenarioName);

}  // namespace
}  // namespace velmorax::testing
