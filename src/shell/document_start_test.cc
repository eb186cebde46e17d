/*
 * Drives start-up against real files in temporary directories and a scripted terminal, whose keys
 * are queued before the call and whose screens are examined after it. DocumentStartTest covers
 * finding or picking the document and turns a ProgramExit into an exit code; PrepareDocumentTest
 * sets the file names itself and covers building, reusing and stopping the index. One test between
 * them runs the whole program. Tests that loop over cases share one directory, so they rewrite or
 * remove files to keep the cases apart.
 */
#include "shell/document_start.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "document/index_fixture.h"
#include "platform/keys.h"
#include "platform/program_exit.h"
#include "platform/scripted_terminal.h"
#include "testing/fixture_document.h"
#include "testing/screen_text.h"
#include "testing/scripted_run.h"
#include "testing/temp_dir.h"

namespace velmorax {
namespace {

namespace fs = std::filesystem;

// The names on rows 1..rows of the file list at column 20, row 5.
std::vector<std::string> ListRows(const Screen& screen, int rows) {
  // The list's corner is at row 5, column 20, so the first name is on row 6 and its text starts at
  // column 22, inside the frame.
  std::vector<std::string> names;
  for (int row = 6; row < 6 + rows; ++row) {
    names.push_back(testing::TrimmedRow(screen, row, 22, 34));
  }
  return names;
}

// Runs in a fresh directory that is the current one, as when the reader starts the program there.
class DocumentStartTest : public ::testing::Test {
 protected:
  // The old directory is read before the change. The destructor goes back to it before dir_ is
  // destroyed, because a destructor's body runs ahead of its members' destructors.
  DocumentStartTest() : old_cwd_(fs::current_path()) { fs::current_path(dir_.path()); }
  ~DocumentStartTest() override { fs::current_path(old_cwd_); }

  std::string Full(const std::string& name) const { return (dir_.path() / name).string(); }

  // Locates with the one parameter name; the files, or the exit code when the program ends.
  DocumentFiles Locate(const std::string& name, int* exit_code = nullptr) {
    // The second argument stands for an option after the name; LocateDocument looks at the first
    // one only.
    return Locate(std::vector<std::string>{name, "-Q"}, exit_code);
  }
  // By default Esc leaves a file list and any key closes the error box.
  DocumentFiles Locate(const std::vector<std::string>& args, int* exit_code,
                       const std::string& keys = "\x1b ") {
    // A fresh terminal for each call, so that keys left over and screens from an earlier case
    // cannot affect this one.
    terminal_ = ScriptedTerminal();
    terminal_.Type(keys);
    Console console(terminal_);
    UiKit ui(console);
    DocumentFiles files;
    try {
      LocateDocument(ui, args, files);
    } catch (const ProgramExit& exit) {
      // Written only when the program ends, so callers set their code to 0 first, and 0 afterwards
      // means that LocateDocument returned.
      if (exit_code != nullptr) {
        *exit_code = exit.code;
      }
    }
    // Taken after the catch, so the error box's screen is kept for runs that ended the program
    // too.
    shown_ = testing::ShownText(terminal_);
    return files;
  }

  testing::TempDir dir_;
  fs::path old_cwd_;
  ScriptedTerminal terminal_;
  std::string shown_;  // the screens shown while the program waited for a key
};

// The companions keep the spelling that was given, not that of the file found: GUIDE finds
// Guide.Txt but gets GUIDE.ARD and GUIDE.ARI. An extension that leads nowhere is replaced, so
// guide.dat finds GUIDE.TXT and its companions start with guide.
TEST_F(DocumentStartTest, FindsTheDocumentAsGivenThenDocThenTxtInAnyCase) {
  struct Case {
    std::vector<std::string> present;
    std::string given;
    std::string document;
    std::string companion_base;
  } cases[] = {
      {{"guide.txt"}, "guide", "guide.txt", "guide"},
      {{"Guide.Txt"}, "GUIDE", "Guide.Txt", "GUIDE"},
      {{"GUIDE.DOC", "GUIDE.TXT"}, "GUIDE", "GUIDE.DOC", "GUIDE"},
      {{"GUIDE", "GUIDE.DOC"}, "GUIDE", "GUIDE", "GUIDE"},
      {{"GUIDE.TXT"}, "guide.dat", "GUIDE.TXT", "guide"},
      {{"guide.TXT", "GUIDE.txt"}, "Guide", "GUIDE.txt", "Guide"},  // first in byte order
      {{"Guide.Txt"},
       "../" + dir_.path().filename().string() + "/./guide.txt",
       "Guide.Txt",
       "guide"},
  };
  for (const Case& c : cases) {
    for (const std::string& file : c.present) {
      dir_.Write(file, "A\r\n");
    }
    DocumentFiles files = Locate(c.given);
    // Names are given relative to the current directory but expected in full, with any . and ..
    // steps resolved.
    EXPECT_EQ(files.document_name, Full(c.document)) << c.given;
    EXPECT_EQ(files.annotation_file_name, Full(c.companion_base + ".ARD")) << c.given;
    EXPECT_EQ(files.index_file_name, Full(c.companion_base + ".ARI")) << c.given;
    // Files left behind would change later cases: a remaining GUIDE.DOC would be taken before
    // GUIDE.TXT when guide.dat is asked for.
    for (const std::string& file : c.present) {
      fs::remove(dir_.path() / file);
    }
  }
}

// Without these files the names would be guide.ARD and guide.ARI; existing ones in another case
// are taken over instead of being doubled.
TEST_F(DocumentStartTest, UsesExistingCompanionsWhoseNamesDifferInCase) {
  dir_.Write("guide.txt", "A\r\n");
  dir_.Write("guide.ard", "");
  dir_.Write("Guide.Ari", "");
  DocumentFiles files = Locate("guide");
  EXPECT_EQ(files.annotation_file_name, Full("guide.ard"));
  EXPECT_EQ(files.index_file_name, Full("Guide.Ari"));
}

// Both given names exist exactly as typed, yet neither can be the document: one is a directory,
// the other would be its own index. The search goes on to guide.txt each time.
TEST_F(DocumentStartTest, SkipsADirectoryAndADocumentThatIsItsOwnCompanion) {
  fs::create_directory(dir_.path() / "guide");
  dir_.Write("guide.ari", "\0\0\0\0");
  dir_.Write("guide.txt", "A\r\n");
  EXPECT_EQ(Locate("guide").document_name, Full("guide.txt"));
  DocumentFiles files = Locate("guide.ari");
  EXPECT_EQ(files.document_name, Full("guide.txt"));
  EXPECT_EQ(files.index_file_name, Full("guide.ari"));
}

TEST_F(DocumentStartTest, KeepsLongPaths) {
  // The directories alone take 70 + 1 + 70 = 141 characters, enough to show a name cut to a fixed
  // 80 or 128.
  std::string deep = std::string(70, 'd') + "/" + std::string(70, 'e');
  fs::create_directories(dir_.path() / deep);
  dir_.Write(deep + "/Guide.txt", "A\r\n");
  DocumentFiles files = Locate(deep + "/guide");
  EXPECT_EQ(files.document_name, Full(deep + "/Guide.txt"));
  EXPECT_EQ(files.index_file_name, Full(deep + "/guide.ARI"));
}

TEST_F(DocumentStartTest, MissingDocumentEndsTheProgram) {
  // Gives the pattern *.txt a match, so that case ends because Esc leaves the list, not because
  // the list is empty.
  dir_.Write("a.txt", "A\r\n");
  dir_.Write("only.ari", "");
  fs::create_directory(dir_.path() / "folder");
  // A FIFO has a fitting name but is no document. The expected message is the one for a missing
  // file, so it has to be refused before the trial open.
  ASSERT_EQ(mkfifo(Full("pipe.TXT").c_str(), 0600), 0);
  for (const std::string& name :
       {std::string("missing"), std::string("*.txt"), std::string(""), std::string("folder"),
        std::string("folder/"), std::string("."), std::string("pipe"), std::string("only.ari"),
        std::string(5000, 'x')}) {
    int code = 0;
    Locate(name, &code);
    EXPECT_EQ(code, 1) << name;
    EXPECT_NE(shown_.find("Could not find text file!"), std::string::npos) << name;
  }
  int code = 0;
  Locate(std::vector<std::string>{}, &code);  // every file listed, none chosen
  EXPECT_EQ(code, 1);
}

// A name that exists is taken literally before it is tried as a pattern. Read as a pattern,
// [draft].txt would match d.txt but not itself.
TEST_F(DocumentStartTest, ANameWithPatternCharactersThatNamesAFileOpensIt) {
  for (const char* name : {"[draft].txt", "why?.txt", "*.TXT", "notes[1]"}) {
    dir_.Write(name, "A\r\n");
    int code = 0;
    EXPECT_EQ(Locate(name, &code).document_name, Full(name)) << name;
    EXPECT_EQ(code, 0) << name;
    // The frame character followed by a space is the mark of a drawn file list; it must not appear
    // on any screen shown.
    EXPECT_EQ(shown_.find("│ "), std::string::npos) << "no file list for " << name;
  }
  // With the extension added, too.
  EXPECT_EQ(Locate("[draft]").document_name, Full("[draft].txt"));
}

// In byte order README comes before guide.txt, because R is 0x52 and g is 0x67, so Enter at once
// takes README. The directory would sort between them and push guide.txt off the second row if it
// were listed.
TEST_F(DocumentStartTest, PicksForAPatternOrNoName) {
  dir_.Write("guide.txt", "A\r\n");
  dir_.Write("README", "A\r\n");
  fs::create_directory(dir_.path() / "folder");
  struct Case {
    std::vector<std::string> args;
    std::string keys;
    std::vector<std::string> listed;
    int exit_code;
    std::string document;
  } cases[] = {
      // "*.*" takes names without a dot too, in byte order.
      {{}, "\r", {"README", "guide.txt"}, 0, "README"},
      {{}, "\x1b ", {"README", "guide.txt"}, 1, ""},
      {{"*.txt", "-Q"}, "\r", {"guide.txt"}, 0, "guide.txt"},
      {{"*.doc"}, "  ", {}, 1, ""},  // no match, then no document
  };
  for (const Case& c : cases) {
    int exit_code = 0;
    const DocumentFiles files = Locate(c.args, &exit_code, c.keys);
    const std::string label = c.args.empty() ? "no name" : c.args.front();
    EXPECT_EQ(exit_code, c.exit_code) << label;
    // No key may be left: each script holds exactly one key for each wait, so a box too few shows
    // up here.
    EXPECT_EQ(terminal_.keys_left(), 0u) << label;
    if (!c.listed.empty()) {
      // The first frame is the screen at the first wait for a key, which is the list when
      // something matched.
      EXPECT_EQ(ListRows(terminal_.frames().front().screen, static_cast<int>(c.listed.size())),
                c.listed)
          << label;
    }
    if (exit_code == 0) {
      EXPECT_EQ(files.document_name, Full(c.document)) << label;
    } else {
      EXPECT_NE(shown_.find("Could not find text file!"), std::string::npos) << label;
    }
  }
}

TEST_F(DocumentStartTest, WholeRunWithAPattern) {
  testing::ScriptedRun run;
  run.WriteDocument(testing::NumberedLines(50), "GUIDE.TXT");
  run.WriteDocument(testing::NumberedLines(80), "OTHER.TXT");
  // Down moves from GUIDE.TXT to OTHER.TXT and Enter takes it. Each wait for a key makes one
  // frame, so frames 0 and 1 show the list and frame 2 the viewer.
  run.keys().Press(scan::kDown).Type("\r").Press(0x2D).Type("k");
  EXPECT_EQ(run.Run({run.Path("*.TXT")}).exit_code, 0);
  EXPECT_TRUE(run.Exists("OTHER.ARD"));
  EXPECT_TRUE(run.Exists("OTHER.ARI"));
  // The file that was only listed must gain no companion.
  EXPECT_FALSE(run.Exists("GUIDE.ARD"));
  EXPECT_EQ(ListRows(run.Frame(0), 2), (std::vector<std::string>{"GUIDE.TXT", "OTHER.TXT"}));
  const Screen& viewer = run.Frame(2);  // waiting for Alt-X
  EXPECT_EQ(viewer.RowUtf8(2, 1, 7), "Line 1 ");
  EXPECT_NE(viewer.RowUtf8(25).find("FILE = " + run.Path("OTHER.TXT")), std::string::npos);
}

class PrepareDocumentTest : public ::testing::Test {
 protected:
  // The console refers to the terminal and the kit to the console, so the members must stay
  // declared in that order. The document itself is not created here; each test writes the one it
  // needs.
  PrepareDocumentTest() : console_(terminal_), ui_(console_) {
    files_.document_name = (dir_.path() / "guide.txt").string();
    files_.annotation_file_name = (dir_.path() / "guide.ARD").string();
    files_.index_file_name = (dir_.path() / "guide.ARI").string();
  }

  OpenDocument Prepare(Document& document) {
    OpenDocument state;
    // A copy, so the index name that PrepareDocument may change does not reach files_, and a
    // second call starts from the same names.
    state.files = files_;
    PrepareDocument(ui_, state, document);
    return state;
  }

  std::string Shown() const { return testing::ShownText(terminal_); }

  std::size_t FilesInDir() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_.path()), {}));
  }

  testing::TempDir dir_;
  ScriptedTerminal terminal_;
  Console console_;
  UiKit ui_;
  DocumentFiles files_;
};

TEST_F(PrepareDocumentTest, FailedBuildReportsAndKeepsTheOldIndex) {
  struct Case {
    FileFaults faults;
    int bells;  // "Could not open" with the index's name rings in the progress box too
  } cases[] = {
      {{FileFaults::Point::kCreate, -1}, 2},
      {{FileFaults::Point::kNone, 6}, 1},
      {{FileFaults::Point::kRename, -1}, 1},
  };
  for (const Case& c : cases) {
    dir_.Write("guide.txt", std::string(100000, '\n'));
    dir_.Write("guide.ARI", "old!");
    // Makes the index far older than the document just written, which forces a build.
    ASSERT_TRUE(testing::SetModified(files_.index_file_name, 1000000000, 0));
    // The terminal is shared by the cases and its bell count keeps growing, so each case compares
    // with the count at its start.
    int bells = terminal_.bells();
    terminal_.Type(" ");
    Document document;
    files_.faults = c.faults;
    OpenDocument state = Prepare(document);
    EXPECT_FALSE(state.document_ready);
    EXPECT_FALSE(document.is_open());
    EXPECT_NE(Shown().find("Could not create index!"), std::string::npos);
    EXPECT_EQ(dir_.Read("guide.ARI"), "old!");
    // The document and the old index: a failed build must leave no temporary file beside them.
    EXPECT_EQ(FilesInDir(), 2u);
    EXPECT_EQ(terminal_.bells() - bells, c.bells);
  }
}

// Esc ends with PrepareDocument's own code 1, Ctrl-C with 130, the usual 128 plus signal number 2,
// and SIGTERM arrives as TerminalHangup instead of ProgramExit.
TEST_F(PrepareDocumentTest, EscCtrlCOrAnEndSignalStopTheBuildAndLeaveTheOldIndex) {
  struct Case {
    const char* what;
    std::function<void(ScriptedTerminal&)> script;
    int code;  // the exit code, 0 for a hangup
  } cases[] = {
      {"Esc", [](ScriptedTerminal& t) { t.TypeWhileBusy("\x1b"); }, 1},
      {"Ctrl-C", [](ScriptedTerminal& t) { t.TypeWhileBusy("\x03"); }, 130},
      {"SIGTERM", [](ScriptedTerminal& t) { t.Hangup(SIGTERM); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir_.Write("guide.txt", "A\r\nB\r\n");
    dir_.Write("guide.ARI", "old!");
    ASSERT_TRUE(testing::SetModified(files_.index_file_name, 1000000000, 0));
    c.script(terminal_);
    Document document;
    // Matches no case, so a call that returns without throwing fails the check below.
    int code = -1;
    try {
      Prepare(document);
    } catch (const ProgramExit& exit) {
      code = exit.code;
    } catch (const TerminalHangup&) {
      code = 0;
    }
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(dir_.Read("guide.ARI"), "old!");
    EXPECT_EQ(FilesInDir(), 2u);  // no temporary file
  }
}

TEST_F(PrepareDocumentTest, AnyOtherKeyDuringTheBuildLetsItStartAgain) {
  dir_.Write("guide.txt", "A\r\nB\r\n");
  terminal_.TypeWhileBusy("x");
  Document document;
  EXPECT_TRUE(Prepare(document).document_ready);
  // The lines start at bytes 0 and 3, and the last entry, 6, is where the text after the last line
  // end begins. The complete index shows that the stopped first round was followed by a full one.
  EXPECT_EQ(dir_.Read("guide.ARI"), IndexBytes({0, 3, 6}));
  // The key that stopped the build is used up, not left for the next screen to act on.
  EXPECT_EQ(terminal_.keys_left(), 0u);
}

TEST_F(PrepareDocumentTest, TheReplacedIndexIsUnlinkedAndClosedByTheTimeTheDocumentCloses) {
  // The iterator's own descriptor is in the listing too, but in both counts alike, so it cancels
  // out.
  auto descriptors = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
  };
  dir_.Write("guide.txt", "A\r\nB\r\n");
  dir_.Write("guide.ARI", IndexBytes({0, 3}));
  ASSERT_TRUE(testing::SetModified(files_.index_file_name, 1000000000, 0));
  // Holds the old index open so that its link count can still be read after the new file has taken
  // its name. It is opened before the first count, so it is part of both.
  const int old_index = open(files_.index_file_name.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(old_index, 0);
  const auto before = descriptors();
  Document document;
  ASSERT_TRUE(Prepare(document).index_rebuilt);
  EXPECT_EQ(dir_.Read("guide.ARI"), IndexBytes({0, 3, 6}));
  struct stat old {};
  ASSERT_EQ(fstat(old_index, &old), 0);
  // No name leads to the old file any more: it was replaced as a whole, not rewritten in place.
  EXPECT_EQ(old.st_nlink, 0u);
  document.Close();
  EXPECT_EQ(descriptors(), before);
  EXPECT_EQ(FilesInDir(), 2u);
  close(old_index);
}

TEST_F(PrepareDocumentTest, PrepareBuildsOnceThenUsesTheIndex) {
  dir_.Write("guide.txt", "A\r\nB\r\nC");
  Document document;
  OpenDocument state = Prepare(document);
  EXPECT_TRUE(state.document_ready);
  EXPECT_TRUE(state.index_rebuilt);
  // The last C has no line end and is not counted: only the lines starting at 0 and 3 are, and the
  // index ends with 6, where the C stands.
  EXPECT_EQ(state.line_count, 2u);
  EXPECT_TRUE(document.is_open());
  EXPECT_EQ(dir_.Read("guide.ARI"), IndexBytes({0, 3, 6}));
  EXPECT_NE(
      terminal_.last_screen().RowUtf8(13).find("Please wait... indexing " + files_.document_name),
      std::string::npos);

  // A second Document with the same names finds the index current, so the loop in PrepareDocument
  // does not run at all.
  Document again;
  state = Prepare(again);
  EXPECT_TRUE(state.document_ready);
  EXPECT_FALSE(state.index_rebuilt);
  EXPECT_EQ(state.line_count, 2u);
}

TEST_F(PrepareDocumentTest, LongProgressTextIsCutToTheBox) {
  // The fixed words take 24 columns and this directory with the file name 70 more, so the text
  // passes the limit of 75 wherever the temporary directory lies.
  std::string deep = std::string(60, 'd');
  fs::create_directory(dir_.path() / deep);
  files_.document_name = (dir_.path() / deep / "guide.txt").string();
  files_.index_file_name = (dir_.path() / deep / "guide.ARI").string();
  dir_.Write(deep + "/guide.txt", "A\r\n");
  Document document;
  ASSERT_TRUE(Prepare(document).document_ready);
  // The box's text area is 76 columns, and a text that reached its last column would scroll.
  EXPECT_EQ(terminal_.last_screen().RowUtf8(13, 3, 78),
            ("Please wait... indexing " + files_.document_name).substr(0, 75) + " ");
}

TEST_F(PrepareDocumentTest, ChangedDocumentIsIndexedAgain) {
  dir_.Write("guide.txt", "A\r\n");
  Document document;
  ASSERT_EQ(Prepare(document).line_count, 1u);
  dir_.Write("guide.txt", "A\r\nB\r\n");
  struct stat index {};
  ASSERT_EQ(stat(files_.index_file_name.c_str(), &index), 0);
  // Sets the document just after the index by hand, since two quick writes could otherwise get the
  // same time and leave the order open.
  ASSERT_TRUE(
      testing::SetModified(files_.document_name, index.st_mtim.tv_sec, index.st_mtim.tv_nsec + 1));
  Document again;
  OpenDocument state = Prepare(again);
  EXPECT_TRUE(state.index_rebuilt);
  EXPECT_EQ(state.line_count, 2u);
}

TEST_F(PrepareDocumentTest, DocumentOf2GiBEndsTheProgram) {
  // Starts at the first size refused, 2147483648, one more than a signed 32-bit number holds. The
  // shift is done in off_t because it would not fit an int.
  for (off_t size : {off_t{1} << 31, (off_t{1} << 31) + 5}) {
    int fd = open(files_.document_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, size), 0);  // sparse: costs no disk
    close(fd);
    terminal_.Type(" ");
    Document document;
    try {
      Prepare(document);
      // Reached only if PrepareDocument comes back, which for such a size it must not do.
      ADD_FAILURE() << "returned";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.code, 1);
    }
    EXPECT_NE(Shown().find("Text file is too large (2 GiB or more)!"), std::string::npos);
    // The size is checked before an index place is chosen, so nothing has been written.
    EXPECT_FALSE(fs::exists(files_.index_file_name));
  }
}

// The size check passes over a file that is not there, so the error comes from the build, and
// PrepareDocument returns instead of ending the program.
TEST_F(PrepareDocumentTest, MissingDocumentIsReportedInTheBox) {
  terminal_.Type(" ");
  Document document;
  EXPECT_FALSE(Prepare(document).document_ready);
  EXPECT_EQ(terminal_.bells(), 2);  // "Could not open" in the progress box, then the error box
  EXPECT_FALSE(fs::exists(files_.index_file_name));
  EXPECT_NE(Shown().find("Could not create index!"), std::string::npos);
}

}  // namespace
}  // namespace velmorax
