// A manual page as man writes it for a pager, bold and underlined by overstriking: it reads as
// its text, in bold where it is bold, and a search finds an overstruck heading.
#include <string>
#include <vector>

#include "scenario.h"

namespace velmorax::testing {
namespace {

std::string Struck(std::string_view text, char under) {
  std::string struck;
  for (char c : text) {
    struck += std::string{under == 0 ? c : under, '\b', c};
  }
  return struck;
}

std::vector<Scenario> Scenarios() {
  const std::string page = DocumentOf({
      "LS(1)                            User Commands                           LS(1)",
      "",
      Struck("NAME", 0),
      "       ls - list directory contents",
      "",
      Struck("SYNOPSIS", 0),
      "       " + Struck("ls", 0) + " [" + Struck("OPTION", '_') + "]... [" + Struck("FILE", '_') +
          "]...",
      "",
      "       List information about the FILEs.",
  });
  return {{.name = "ManualPage_ReadsAsTextAndF5FindsAnOverstruckHeading",
           .files = {{"ls.txt", page}},
           .arguments = {"ls.txt"},
           .steps = {{.rows = {{.row = 4, .text = "NAME", .whole_row = false},
                               {.row = 8, .text = "       ls [OPTION]... [FILE]..."}},
                      .cells = {{.row = 4, .first = 1, .last = 4, .bold = true},
                                {.row = 8, .first = 8, .last = 9, .bold = true},
                                {.row = 8, .first = 11, .last = 16, .bold = false}}},
                     {.keys = {"F5"}, .shows = {"Enter text to search for"}},
                     {.keys = {"synopsis", "Enter"},
                      .rows = {StatusLine(6), {.row = 2, .text = "SYNOPSIS"}},
                      .cells = {{.row = 2, .first = 1, .last = 8, .bold = true}}}}}};
}

INSTANTIATE_TEST_SUITE_P(Overstrike, AcceptanceTest, ::testing::ValuesIn(Scenarios()),
                         ScenarioName);

}  // namespace
}  // namespace velmorax::testing
