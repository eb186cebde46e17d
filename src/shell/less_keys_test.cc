// Whole runs with VELMORAX_KEYS=less: the keys of less move, search and quit; the plain keys of
// the Parts' table do nothing; extended keys act as ever.

#include <gtest/gtest.h>

#include <string>

#include "platform/keys.h"
#include "testing/fixture_document.h"
#include "testing/scoped_env.h"
#include "testing/scripted_run.h"

namespace velmorax {
namespace {

class LessKeysTest : public ::testing::Test {
 protected:
  LessKeysTest() { run_.WriteDocument(testing::NumberedLines(500)); }

  // The current line that a run of these keys from line 1, ended by q and a key for the caution
  // box, saved.
  std::string SavedLine(const std::string& keys) {
    run_.keys().Type(keys + "q ");
    EXPECT_EQ(run_.RunDocument({"-L1"}).exit_code, 0) << keys;
    const std::string header = run_.Read("GUIDE.ARD");
    const std::size_t from = header.find('/', header.find('/') + 1) + 1;
    return header.substr(from, header.find('/', from) - from);
  }
  // The bottom status line of the last frame before the quit's caution box.
  std::string StatusBeforeQuit() const {
    const auto& frames = run_.terminal().frames();
    return run_.Row(frames.size() - 2, 25);
  }

  testing::ScopedEnv keys_{"VELMORAX_KEYS", "less"};
  testing::ScriptedRun run_;
};

TEST_F(LessKeysTest, EachKeyMovesAsInLess) {
  struct Case {
    std::string keys;
    std::string line;
  };
  const Case cases[] = {
      {"", "1"},
      {"jjj", "4"},
      {"jjjk", "3"},
      {"f", "24"},
      {"ff", "47"},
      {"ffb", "24"},
      {"G", "478"},  // 500 in the bottom row of 23 text rows
      {"Gj", "478"},
      {"Gk", "477"},
      {"Gg", "1"},
      {" ", "24"},
      // The Parts' plain keys: a bookmark jump (h), PgDn (Q), Up (H), End (O), a quit (-).
      {"jhQHO-", "2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SavedLine(c.keys), c.line) << c.keys;
  }
}

TEST_F(LessKeysTest, SlashAndQuestionMarkSetTheModeAndNRepeatsItsWayAndCapitalNTheOther) {
  struct Case {
    std::string keys;
    std::string line;
    std::string mode;
  };
  const Case cases[] = {
      {"/Line 30\r", "30", "DOWN"},
      {"/Line 30\rn", "300", "DOWN"},
      {"/Line 30\rnnN", "300", "DOWN"},
      {"G?Line 30\r", "309", "UP"},
      {"G?Line 30\rn", "308", "UP"},
      {"G?Line 30\rnN", "309", "UP"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SavedLine(c.keys), c.line) << c.keys;
    EXPECT_NE(StatusBeforeQuit().find("SEARCH = " + c.mode), std::string::npos)
        << c.keys << ": " << StatusBeforeQuit();
  }
}

TEST_F(LessKeysTest, ExtendedKeysActAsEver) {
  // Shift-F1 sets bookmark 1 at line 24, End moves away, Alt-F1 comes back.
  run_.keys().Type("f").Press(scan::ShiftF(1)).Press(scan::kEnd).Press(scan::AltF(1));
  EXPECT_EQ(SavedLine(""), "24");
  // F5 asks for a text in the search mode (Down) and finds it.
  run_.keys().Press(scan::F(5)).Type("Line 42\r");
  EXPECT_EQ(SavedLine(""), "42");
}

TEST_F(LessKeysTest, WithoutTheVariableThePartsKeysHold) {
  testing::ScopedEnv parts("VELMORAX_KEYS", "");
  // j and k do nothing, q goes to the empty bookmark 10 at line 0; Q is PgDn, H Up, and the minus
  // character quits.
  run_.keys().Type("jkqQQH- ");
  EXPECT_EQ(run_.RunDocument().exit_code, 0);
  EXPECT_EQ(run_.Read("GUIDE.ARD").substr(0, 7), "0/0/45/");
}

}  // namespace
}  // namespace velmorax
