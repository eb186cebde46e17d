// The test binary's entry point: every test runs with a home, cache and state directory of its
// own, so that nothing a test does reaches the files of the user running it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "testing/temp_dir.h"

int main(int argc, char** argv) {
  const velmorax::testing::TempDir home;
  setenv("HOME", home.path().c_str(), 1);
  setenv("XDG_CACHE_HOME", (home.path() / "cache").c_str(), 1);
  setenv("XDG_STATE_HOME", (home.path() / "state").c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
