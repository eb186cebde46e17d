// Documents no one should have to read: empty, binary, one enormous line, not a file at all,
// too large, changing under the reader, or in a directory the reader cannot write. Each run
// happens in a child process, so that a hang fails the test instead of stopping it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "document/line_access_check.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/scripted_terminal.h"
#include "testing/fixture_document.h"
#include "testing/guarded_run.h"
#include "testing/scripted_run.h"

namespace velmorax {
namespace {

namespace fs = std::filesystem;

constexpr std::uint8_t kAltX = scan::AltLetter('x');

using testing::Outcome;

class BadDocumentTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return run_.Path(name); }

  testing::ScriptedRun run_;
};

// The tour of a readable document: every move, a search that finds nothing, the first screen
// dumped to a file, and a normal quit.
void TypeTour(ScriptedTerminal& terminal, const std::string& dump_name) {
  for (std::uint8_t move : {scan::kEnd, scan::kPgUp, scan::kUp, scan::kDown, scan::kPgDn,
                            scan::kCtrlEnd, scan::kHome}) {
    terminal.Press(move);
  }
  terminal.Press(scan::F(5)).Type("qzqzqzqz\r").Type("x");  // "Text not found"
  terminal
      .Type(
          "\x1b"
          "dsf")
      .Type(dump_name + "\r");
  terminal.Press(kAltX).Type("k");
}

// What the dump of lines 1 to 24 holds: each line whole as its record names it, with CR LF.
std::string ExpectedDump(const IndexCase& c) {
  std::string dump;
  for (LineNumber n = kFirstLine; n <= 24_line; ++n) {
    dump += ExpectedLine(c, n, std::string::npos) + "\r\n";
  }
  return dump;
}

TEST_F(BadDocumentTest, OddContentsAreIndexedShownAndDumpedAsTheyAre) {
  std::mt19937 random(31337);
  std::string all_bytes;
  for (int round = 0; round < 4; ++round) {
    for (int b = 0; b < 256; ++b) {
      all_bytes += static_cast<char>(b);
    }
  }
  for (int k = 0; k < 65536; ++k) {
    all_bytes += static_cast<char>(random());
  }
  std::string enormous(100 << 20, ' ');
  for (std::size_t i = 0; i < enormous.size(); ++i) {
    enormous[i] = static_cast<char>('a' + i % 26);
  }
  const struct {
    const char* what;
    std::string text;
  } documents[] = {
      {"empty", ""},
      {"every byte value", all_bytes},
      {"NUL bytes only", std::string(10000, '\0')},
      {"line ends only", std::string(3000, '\r') + std::string(3000, '\n') + "\r\r\n\n\r"},
      {"lines longer than a read", std::string(70000, 'w') + "\r\n" + std::string(3, 'v')},
      {"one line of 100 MB without a line end", enormous},
  };
  for (const auto& d : documents) {
    SCOPED_TRACE(d.what);
    run_.WriteDocument(d.text);
    fs::remove(Path("GUIDE.ARI"));
    fs::remove(Path("DUMP.TXT"));
    TypeTour(run_.keys(), Path("DUMP.TXT"));
    const Outcome outcome = run_.RunGuarded({run_.document()});
    ASSERT_FALSE(outcome.hung);
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.bells, 1);  // the search's only; document text never rings
    EXPECT_TRUE(outcome.Shows("Text not found"));
    const IndexCase indexed{d.text, IndexOfText(d.text)};
    EXPECT_TRUE(run_.Read("GUIDE.ARI") == indexed.index);
    EXPECT_EQ(run_.Read("DUMP.TXT"), ExpectedDump(indexed));
  }
  fs::remove(Path("GUIDE.TXT"));  // 100 MB
}

TEST_F(BadDocumentTest, WhatIsNoFileIsNotFoundAndNothingWaits) {
  fs::create_directory(Path("FOLDER"));
  fs::create_directory(Path("FOLDER.TXT"));
  ASSERT_EQ(mkfifo(Path("PIPE").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(Path("PIPE.TXT").c_str(), 0600), 0);
  for (const std::string& name :
       {Path("FOLDER"), Path("FOLDER") + "/", Path("PIPE"), std::string("/dev/null")}) {
    SCOPED_TRACE(name);
    run_.keys().Type("x");
    const Outcome outcome = run_.RunGuarded({name});
    ASSERT_FALSE(outcome.hung);
    EXPECT_EQ(outcome.code, 1);
    EXPECT_TRUE(outcome.Shows("Could not find text file!"));
  }
  EXPECT_EQ(fs::status(Path("PIPE")).type(), fs::file_type::fifo);
}

TEST_F(BadDocumentTest, DocumentOf2GiBOrMoreIsRefusedClearly) {
  for (off_t size : {off_t{3} << 30, off_t{1} << 31}) {
    SCOPED_TRACE(size);
    const int fd = open(Path("HUGE.TXT").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, size), 0);  // sparse: no disk is used
    close(fd);
    run_.keys().Type("x");
    const Outcome outcome = run_.RunGuarded({Path("HUGE.TXT")});
    ASSERT_FALSE(outcome.hung);
    EXPECT_EQ(outcome.code, 1);
    EXPECT_TRUE(outcome.Shows("Text file is too large (2 GiB or more)!"));
    EXPECT_FALSE(fs::exists(Path("HUGE.ARI")));
    EXPECT_FALSE(fs::exists(Path("HUGE.ARD")));
  }
}

// The file layer fails every file it creates, as a full or broken disk would.
class FailingDiskTest : public BadDocumentTest {
 protected:
  const FileFaults faults_{FileFaults::Point::kCreate, -1};
};

TEST_F(FailingDiskTest, WithoutAnIndexTheRunEnds) {
  run_.WriteDocument(testing::NumberedLines(50));
  run_.keys().Type("ab");
  run_.set_faults(faults_);
  const Outcome outcome = run_.RunGuarded({run_.document()});
  ASSERT_FALSE(outcome.hung);
  EXPECT_EQ(outcome.code, 1);
  const std::size_t create = outcome.shown.find("Could not create index!");
  ASSERT_NE(create, std::string::npos);
  EXPECT_NE(outcome.shown.find("Could not open text file or index file!", create),
            std::string::npos);
  EXPECT_EQ(outcome.message.rfind("could not create index " + Path("GUIDE.ARI"), 0), 0u)
      << outcome.message;
  EXPECT_EQ(run_.Files().size(), 1u);
}

TEST_F(FailingDiskTest, WithAnIndexReadingWorksAndTheFailedSaveIsSaidAfterwards) {
  const std::string text = testing::NumberedLines(50);
  run_.WriteDocument(text);
  run_.keys().Press(kAltX).Type("k");
  ASSERT_EQ(run_.RunDocument().exit_code, 0);
  const std::string saved = run_.Read("GUIDE.ARD");
  run_.keys().Press(scan::kDown).Press(scan::kDown).Press(kAltX).Type("k");
  run_.set_faults(faults_);
  const Outcome outcome = run_.RunGuarded({run_.document()});
  ASSERT_FALSE(outcome.hung);
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.bells, 0);
  EXPECT_TRUE(outcome.Shows("Line 3"));
  EXPECT_FALSE(outcome.Shows("Could not"));
  EXPECT_EQ(outcome.message.rfind("could not save annotations to " + Path("GUIDE.ARD"), 0), 0u)
      << outcome.message;
  EXPECT_EQ(run_.Read("GUIDE.ARD"), saved);
  EXPECT_EQ(run_.Read("GUIDE.ARI"), IndexOfText(text));
  EXPECT_EQ(run_.Files().size(), 3u);
}

// Cuts the document short just before the program reads a given key.
class ShrinkingTerminal : public ScriptedTerminal {
 public:
  ShrinkingTerminal(std::string document, off_t size, int at_key)
      : document_(std::move(document)), size_(size), at_key_(at_key) {}

  Event ReadEvent() override {
    if (++keys_read_ == at_key_) {
      EXPECT_EQ(truncate(document_.c_str(), size_), 0);
    }
    return ScriptedTerminal::ReadEvent();
  }

 private:
  std::string document_;
  off_t size_;
  int at_key_;
  int keys_read_ = 0;
};

TEST_F(BadDocumentTest, DocumentCutShortWhileReadShowsEmptyLinesPastTheNewEnd) {
  const std::string text = testing::NumberedLines(500);
  const off_t cut = 1000;
  run_.dir().Write("GUIDE.TXT", text);
  // Down to the end, cut there, then page back, search over the lost lines and dump them.
  ShrinkingTerminal terminal(Path("GUIDE.TXT"), cut, 2);
  terminal.Press(scan::kEnd).Press(scan::kPgUp).Press(scan::kPgDn).Press(scan::kUp);
  terminal.Press(scan::F(5)).Type("Line 4\r").Type("x");
  terminal
      .Type(
          "\x1b"
          "dsf")
      .Type(Path("DUMP.TXT") + "\r");
  terminal.Press(kAltX).Type("k");
  Program program(terminal, {Path("GUIDE.TXT")});
  const Outcome outcome = testing::RunGuarded(terminal, program);
  ASSERT_FALSE(outcome.hung);
  EXPECT_EQ(outcome.code, 0);
  EXPECT_TRUE(outcome.Shows("Text not found"));
  std::string empty_lines;
  for (int k = 0; k < 24; ++k) {
    empty_lines += "\r\n";
  }
  EXPECT_EQ(run_.Read("DUMP.TXT"), empty_lines);
}

TEST(DocumentChangedUnderTheReaderTest, LinesAreReadAsTheFileNowHoldsThem) {
  const std::string text = testing::NumberedLines(3000);
  testing::FixtureDocument fixture(text);
  const Document& document = fixture.document();
  const std::string index = IndexOfText(text);
  std::vector<IndexCase> versions = {{text, index}};
  LineScanner running(document, kFirstLine, ScanDirection::kForward);
  LineNumber n = kNoLine;
  std::string_view line;
  for (int k = 0; k < 100; ++k) {
    ASSERT_TRUE(running.Next(n, line));
  }
  for (const std::string& now :
       {text.substr(0, 2000), std::string(), text.substr(0, 20000) + "changed",
        text + std::string(5000, 'g')}) {
    fixture.Overwrite(now);
    versions.push_back({now, index});
    const IndexCase& c = versions.back();
    for (LineNumber k = kNoLine; k <= LastLine(document.line_count()) + 2; ++k) {
      ASSERT_EQ(FetchLine(document, k).view(), ExpectedLine(c, k)) << k;
    }
    // A scan started now reads the file as it is; one that ran before reads each line as one of
    // the versions of the file held it.
    for (ScanDirection direction : {ScanDirection::kForward, ScanDirection::kBackward}) {
      LineScanner scan(document, direction == ScanDirection::kForward ? 1_line : 3001_line,
                       direction);
      while (scan.Next(n, line)) {
        ASSERT_EQ(line, ExpectedLine(c, n)) << n;
      }
    }
    for (int k = 0; k < 500 && running.Next(n, line); ++k) {
      ASSERT_TRUE(std::any_of(versions.begin(), versions.end(), [&](const IndexCase& version) {
        return line == ExpectedLine(version, n);
      })) << n;
    }
  }
}

}  // namespace
}  // namespace velmorax
