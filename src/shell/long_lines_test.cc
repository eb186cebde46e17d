// Whole runs on documents whose lines are longer than a row: what the search finds and what the
// rows show of them.

#include <gtest/gtest.h>

#include <string>

#include "document/text_encoding.h"
#include "platform/keys.h"
#include "platform/scripted_terminal.h"
#include "testing/scoped_env.h"
#include "testing/screen_text.h"
#include "testing/scripted_run.h"

namespace velmorax {
namespace {

constexpr std::uint8_t kAltX = scan::AltLetter('x');

// Line 50 of a document of 60 short lines: 314 bytes, a word at column 156.
std::string LongLine(std::string_view filler) {
  std::string line;
  while (line.size() < 155) {
    line += filler;
  }
  line.resize(155);
  line += "ENDOFPARA5";
  while (line.size() < 314) {
    line += '-';
  }
  return line;
}

std::string DocumentWith(const std::string& long_line) {
  std::string text;
  for (int n = 1; n <= 60; ++n) {
    text += (n == 50 ? long_line : "Line " + std::to_string(n)) + "\r\n";
  }
  return text;
}

class LongLinesTest : public ::testing::TestWithParam<const char*> {
 protected:
  LongLinesTest() : forced_(kEncodingVariable, GetParam()) {}
  testing::ScopedEnv forced_;
  testing::ScriptedRun run_;
};

TEST_P(LongLinesTest, ASearchFindsAWordFarPastTheRowInBothEncodings) {
  run_.WriteDocument(DocumentWith(LongLine("a long paragraph kept on one line ")));
  for (const char* typed : {"endofpara5", "ENDOFPARA5"}) {
    run_.keys().Press(scan::F(5)).Type(std::string(typed) + "\r").Press(kAltX).Type("k");
    ASSERT_EQ(run_.RunDocument({"-Q"}).exit_code, 0);
    EXPECT_EQ(run_.Shown().find("Text not found"), std::string::npos) << typed;
    EXPECT_NE(run_.Shown().find("LINE = 50 "), std::string::npos) << typed;
  }
}

INSTANTIATE_TEST_SUITE_P(Encodings, LongLinesTest, ::testing::Values("cp437", "utf-8"));

}  // namespace
}  // namespace velmorax
