/*
 * Checks the records the session made around the program's run and the pane's present flags, so
 * the program must have exited first.
 */
#include "terminal_checks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <vector>

namespace velmorax::testing {

std::string VelmoraxBinary() {
  const char* binary = std::getenv("VELMORAX_BINARY");
  return binary != nullptr ? binary : "";
}

void ExpectTerminalRestored(TmuxSession& session, const std::string& error_output) {
  using ::testing::IsEmpty;
  EXPECT_EQ(session.ErrorOutput(), error_output);
  // Two empty records would be equal and prove nothing.
  EXPECT_THAT(session.TtyBefore(), ::testing::Not(IsEmpty()));
  EXPECT_EQ(session.TtyAfter(), session.TtyBefore());
  std::vector<std::string> settings;
  std::istringstream words(session.TtyAfterReadable());
  for (std::string word; words >> word;) {
    settings.push_back(word);
  }
  // stty prints a disabled setting with a leading dash, so matching whole words keeps -echo from
  // passing as echo.
  EXPECT_THAT(settings, ::testing::IsSupersetOf({"echo", "icanon", "isig", "ixon"}));
  EXPECT_EQ(session.Format("#{cursor_flag}"), "1");
  EXPECT_EQ(session.Format("#{alternate_on}"), "0");
  EXPECT_EQ(session.Format("#{mouse_any_flag}#{mouse_sgr_flag}"), "00");
}

}  // namespace velmorax::testing
