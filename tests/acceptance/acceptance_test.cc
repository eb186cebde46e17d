/*
 * Runs each scenario as one test, skipping it if the scenario says so, no binary is set or tmux is
 * missing.
 */
#include "scenario.h"
#include "terminal/terminal_checks.h"

namespace velmorax::testing {

TEST_P(AcceptanceTest, Runs) {
  const Scenario& scenario = GetParam();
  if (!scenario.skip.empty()) {
    GTEST_SKIP() << scenario.skip;
  }
  if (VelmoraxBinary().empty()) {
    GTEST_SKIP() << "VELMORAX_BINARY is not set";
  }
  if (!TmuxSession::Available()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  RunScenario(scenario);
}

}  // namespace velmorax::testing
