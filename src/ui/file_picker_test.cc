/*
 * Runs the file picker as a reader would use it, against real files in a temporary directory. Each
 * test creates its files, queues the keys in a ScriptedTerminal and only then calls PickFile,
 * which reads them from that queue. The checks compare the returned path and the screens the
 * terminal recorded: frame 0 is the list as it opened, and later frames follow the keys taken.
 * Tests that run several picks on one terminal either look at the newest frame or start again with
 * a fresh terminal.
 */
#include "ui/file_picker.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/scripted_terminal.h"
#include "testing/screen_text.h"
#include "testing/temp_dir.h"

namespace velmorax {
namespace {

namespace fs = std::filesystem;

// The working directory for one scope, as where the reader started the program.
class WorkingDirectory {
 public:
  // The old path is taken in the initializer, before the body changes directory. The directory
  // belongs to the whole process, so these objects must nest.
  explicit WorkingDirectory(const fs::path& dir) : old_(fs::current_path()) {
    fs::current_path(dir);
  }
  ~WorkingDirectory() { fs::current_path(old_); }
  // A copy would switch the directory back a second time, possibly in the middle of another scope.
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  fs::path old_;
};

class FilePickerTest : public ::testing::Test {
 protected:
  // The file chosen with the scripted keys from a list at column 20, row 5, 12 rows.
  std::string Pick(const std::string& pattern) {
    // Console and UiKit last for one pick, but terminal_ stays, and with it whatever it has
    // recorded. A test that counts bells or frames per case has to replace it first.
    Console console(terminal_);
    UiKit ui(console);
    return PickFile(ui, 20, 5, 12, pattern);
  }
  std::string Full(const std::string& name) const { return (dir_.path() / name).string(); }
  void WriteFiles(const std::vector<std::string>& names) const {
    // A name may hold a subdirectory, as docs/X.TXT does; the tests create that directory
    // beforehand.
    for (const std::string& name : names) {
      dir_.Write(name, "A\r\n");
    }
  }
  // Names numbered first..last with the prefix, as many digits as last has.
  static std::vector<std::string> Numbered(const std::string& prefix, int first, int last) {
    std::vector<std::string> names;
    // Zero padding makes name order equal number order: 1 to 20 gives F01.TXT to F20.TXT, where
    // unpadded names would put F10 before F2.
    const std::size_t digits = std::to_string(last).size();
    for (int n = first; n <= last; ++n) {
      std::string number = std::to_string(n);
      names.push_back(prefix + std::string(digits - number.size(), '0') + number + ".TXT");
    }
    return names;
  }
  // The names on rows 1..rows of a list of text width 13 at column 20, row 5.
  static std::vector<std::string> ListRows(const Screen& screen, int rows) {
    std::vector<std::string> names;
    // The top border is on row 5, so names start on row 6. Column 20 is the border and 21 a blank,
    // which leaves 22 to 34 for the 13 columns of text.
    for (int row = 6; row < 6 + rows; ++row) {
      names.push_back(testing::TrimmedRow(screen, row, 22, 34));
    }
    return names;
  }
  std::string Shown() const { return testing::ShownText(terminal_); }

  testing::TempDir dir_;
  ScriptedTerminal terminal_;
};

TEST_F(FilePickerTest, ListsTheMatchingOrdinaryFilesInNameOrder) {
  WriteFiles({"C.TXT", "A.TXT", "B.TXT", "NOTE.DOC", "lower.txt", ".HIDDEN.TXT"});
  fs::create_directory(dir_.path() / "SUB.TXT");
  // The two links differ only in their target: the one to a file is listed, the one to a directory
  // is not. lower.txt stays out because the match is case-sensitive.
  fs::create_symlink(dir_.path() / "C.TXT", dir_.path() / "LINK.TXT");
  fs::create_symlink(dir_.path() / "SUB.TXT", dir_.path() / "DIRLINK.TXT");
  terminal_.Press(scan::kDown).Type("\r");
  Console console(terminal_);
  UiKit ui(console);
  // Taken before the list opens, to check that closing it puts back every cell it covered. This
  // needs a console that outlives the pick, so Pick() is not used here.
  const Screen before = console.screen();
  EXPECT_EQ(PickFile(ui, 20, 5, 12, Full("*.TXT")), Full("B.TXT"));
  EXPECT_EQ(console.screen(), before);

  const Screen& first = terminal_.frames().front().screen;
  EXPECT_EQ(first.RowUtf8(5, 20, 36), "┌" + testing::Repeated("─", 15) + "┐");
  EXPECT_EQ(ListRows(first, 4), (std::vector<std::string>{"A.TXT", "B.TXT", "C.TXT", "LINK.TXT"}));
  EXPECT_EQ(first.RowUtf8(10, 20, 36), "└" + testing::Repeated("─", 15) + "┘");
  // The first frame precedes the Down key, so the highlight (1Fh) is still on the first name and
  // the second has the plain 70h.
  EXPECT_EQ(first.at(22, 6).attr, 0x1F);
  EXPECT_EQ(first.at(22, 7).attr, 0x70);
}

TEST_F(FilePickerTest, TwelveRowsScrollThroughTwentyFiles) {
  const std::vector<std::string> names = Numbered("F", 1, 20);
  WriteFiles(names);
  for (int i = 0; i < 19; ++i) {
    terminal_.Press(scan::kDown);
  }
  terminal_.Type("\r");
  EXPECT_EQ(Pick(Full("*.TXT")), Full("F20.TXT"));
  const auto& frames = terminal_.frames();
  EXPECT_EQ(ListRows(frames[0].screen, 12),
            std::vector<std::string>(names.begin(), names.begin() + 12));
  EXPECT_EQ(frames[0].screen.RowUtf8(18, 20, 20), "└");
  // After 19 Downs the highlight is on name 20. The window has scrolled by 20 - 12 = 8, so it
  // shows names 9 to 20, with the last on row 6 + 11 = 17.
  EXPECT_EQ(ListRows(frames[19].screen, 12),
            std::vector<std::string>(names.begin() + 8, names.end()));
  EXPECT_EQ(frames[19].screen.at(22, 17).attr, 0x1F);
}

TEST_F(FilePickerTest, FewerRowsOnALowScreen) {
  WriteFiles(Numbered("F", 1, 20));
  ScriptedTerminal low(10);
  for (int i = 0; i < 19; ++i) {
    low.Press(scan::kDown);
  }
  low.Type("\r");
  Console console(low);
  UiKit ui(console);
  EXPECT_EQ(PickFile(ui, 20, 5, 12, Full("*.TXT")), Full("F20.TXT"));
  // Eight rows and the frame fill the screen, moved up from row 5.
  EXPECT_EQ(low.frames().front().screen.RowUtf8(1, 20, 20), "┌");
  EXPECT_EQ(low.frames().front().screen.RowUtf8(10, 20, 20), "└");
}

TEST_F(FilePickerTest, PatternWithADirectory) {
  fs::create_directories(dir_.path() / "docs");
  fs::create_directories(dir_.path() / "other");
  WriteFiles({"docs/X.TXT", "docs/Y.TXT", "other/Z.TXT", "W.TXT"});
  struct Case {
    std::string cwd;
    std::string pattern;
  } cases[] = {
      {"other", "../docs/*.TXT"},
      {"", "docs/?.TXT"},
      {"other", Full("docs/*")},
      {"", "./other/../docs/*.T?T"},
  };
  for (const Case& c : cases) {
    WorkingDirectory cwd(dir_.path() / c.cwd);
    terminal_.Press(scan::kDown).Type("\r");
    EXPECT_EQ(Pick(c.pattern), Full("docs/Y.TXT")) << c.pattern;
    const Screen& shown = terminal_.frames().back().screen;
    EXPECT_EQ(ListRows(shown, 2), (std::vector<std::string>{"X.TXT", "Y.TXT"})) << c.pattern;
    // Two names end the box on row 5 + 2 + 1 = 8: the twelve rows asked for are a maximum, not a
    // fixed height.
    EXPECT_EQ(shown.at(20, 8).ch, U'└') << c.pattern;
  }
}

TEST_F(FilePickerTest, NoMatchingFiles) {
  fs::create_directories(dir_.path() / "ONLY.TXT");
  fs::create_directories(dir_.path() / "locked");
  WriteFiles({"NOTE.DOC", ".SECRET.TXT"});
  // In turn: only a directory and a hidden file fit, the directory does not exist, a file stands
  // where a directory should, a pattern ending in a slash, and no name is one character long.
  std::vector<std::string> patterns = {Full("*.TXT"), Full("nosuch/*.TXT"), Full("NOTE.DOC/*"),
                                       Full("*/"), Full("?")};
  // Root can read a directory whatever its permission bits say, so for root this would not be a
  // directory that fails to open.
  if (geteuid() != 0) {
    fs::permissions(dir_.path() / "locked", fs::perms::owner_write);
    patterns.push_back(Full("locked/*"));
  }
  for (const std::string& pattern : patterns) {
    // A fresh terminal for each pattern, so that the message and the single bell come from this
    // pick. The space is the key that dismisses the message.
    terminal_ = ScriptedTerminal();
    terminal_.Type(" ");
    EXPECT_EQ(Pick(pattern), "") << pattern;
    EXPECT_NE(Shown().find("No matching files!"), std::string::npos) << pattern;
    EXPECT_EQ(terminal_.bells(), 1) << pattern;
  }
  // Permissions come back before the fixture goes, since TempDir has to remove this directory too.
  fs::permissions(dir_.path() / "locked", fs::perms::owner_all);
}

TEST_F(FilePickerTest, LeavingTheListChoosesNothing) {
  WriteFiles({"A.TXT", "B.TXT"});
  terminal_.Press(scan::kDown).Type("\x1b");
  EXPECT_EQ(Pick(Full("*.TXT")), "");
}

TEST_F(FilePickerTest, EveryOneOfThreeHundredFilesCanBeChosen) {
  const std::vector<std::string> names = Numbered("N", 1, 300);
  WriteFiles(names);
  for (int i = 0; i < 299; ++i) {
    terminal_.Press(scan::kDown);
  }
  terminal_.Type("\r");
  EXPECT_EQ(Pick(Full("*.TXT")), Full("N300.TXT"));
  std::set<std::string> shown;
  for (const ScriptedTerminal::Frame& frame : terminal_.frames()) {
    for (const std::string& name : ListRows(frame.screen, 12)) {
      shown.insert(name);
    }
  }
  // Equal sets mean that each name was visible in some frame and that no row ever showed anything
  // else.
  EXPECT_EQ(shown, std::set<std::string>(names.begin(), names.end()));

  // Paging: End means nothing, PgDn stops at the last page with the highlight kept on its row.
  terminal_ = ScriptedTerminal();
  terminal_.Press(scan::kEnd).Press(scan::kDown).Press(scan::kPgDn).Type("\r");
  // Down goes to name 2, and PgDn moves the twelve-row window on by twelve: 2 + 12 = 14.
  EXPECT_EQ(Pick(Full("*.TXT")), Full("N014.TXT"));
  terminal_ = ScriptedTerminal();
  // The last page starts at name 289, which 24 PgDn reach; the other six must change nothing. The
  // highlight is then on 289, and eleven Downs bring it to 300.
  for (int i = 0; i < 30; ++i) {
    terminal_.Press(scan::kPgDn);
  }
  for (int i = 0; i < 11; ++i) {
    terminal_.Press(scan::kDown);
  }
  terminal_.Type("\r");
  EXPECT_EQ(Pick(Full("*.TXT")), Full("N300.TXT"));
}

TEST_F(FilePickerTest, MoreThanFiveHundredFilesListTheFirstFiveHundredByName) {
  // Past a thousand names the search also drops the later ones while it reads.
  std::vector<std::string> names = Numbered("M", 1, 1100);
  std::vector<std::string> shuffled = names;
  // The fixed seed keeps the creation order the same on each run, and out of name order, so the
  // list cannot be right merely because files were made in sequence.
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(6));
  WriteFiles(shuffled);
  // The last page of 500 names starts at 489, which 41 PgDn reach; the rest stay there. Eleven
  // Downs then lead to name 500.
  for (int i = 0; i < 50; ++i) {
    terminal_.Press(scan::kPgDn);
  }
  for (int i = 0; i < 12; ++i) {
    terminal_.Press(scan::kDown);  // the last one stops at the end
  }
  terminal_.Type("\r");
  EXPECT_EQ(Pick(Full("*.TXT")), Full("M0500.TXT"));
  EXPECT_EQ(ListRows(terminal_.frames().front().screen, 12),
            std::vector<std::string>(names.begin(), names.begin() + 12));
  EXPECT_EQ(ListRows(terminal_.frames().back().screen, 12),
            std::vector<std::string>(names.begin() + 488, names.begin() + 500));
}

TEST_F(FilePickerTest, LongNamesWidenTheList) {
  const std::string thirty = std::string(26, 'm') + ".txt";
  const std::string sixty = std::string(56, 'n') + ".txt";
  const std::string ninety = std::string(86, 'o') + ".txt";
  struct Case {
    std::string file;
    int left_border;  // moved left when column 20 + text width + 3 passes column 80
    int right_border;
    std::string shown;
  } cases[] = {
      {thirty, 20, 54, thirty},
      {sixty, 16, 80, sixty},
      {ninety, 1, 80, ninety.substr(0, 75)},  // the screen's width is the limit
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    // Sorts before the long name, which therefore lies on row 7. A directory per case keeps one
    // long name from widening the next list.
    dir.Write("a.txt", "");
    dir.Write(c.file, "");
    terminal_ = ScriptedTerminal();
    terminal_.Press(scan::kDown).Type("\r");
    Console console(terminal_);
    UiKit ui(console);
    EXPECT_EQ(PickFile(ui, 20, 5, 12, (dir.path() / "*").string()), (dir.path() / c.file).string());
    const Screen& shown = terminal_.frames().front().screen;
    EXPECT_EQ(shown.at(c.left_border, 5).ch, U'┌') << c.file;
    EXPECT_EQ(shown.at(c.right_border, 5).ch, U'┐') << c.file;
    EXPECT_EQ(
        shown.RowUtf8(7, c.left_border + 2, c.left_border + 1 + static_cast<int>(c.shown.size())),
        c.shown);
    EXPECT_EQ(shown.at(c.right_border - 1, 7).ch, ' ') << c.file;
  }
}

TEST_F(FilePickerTest, ControlCharactersInANameAreShownAsQuestionMarks) {
  WriteFiles({"bell\a\n.txt"});
  terminal_.Type("\r");
  // Only the displayed copy is altered; the path returned keeps the real bytes, or the file could
  // not be opened by it.
  EXPECT_EQ(Pick(Full("*.txt")), Full("bell\a\n.txt"));
  EXPECT_EQ(ListRows(terminal_.frames().front().screen, 1), std::vector<std::string>{"bell??.txt"});
  // A bell character written to the terminal as it is could ring it.
  EXPECT_EQ(terminal_.bells(), 0);
}

}  // namespace
}  // namespace velmorax
