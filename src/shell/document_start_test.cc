#include "shell/document_start.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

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
  std::vector<std::string> names;
  for (int row = 6; row < 6 + rows; ++row) {
    names.push_back(testing::TrimmedRow(screen, row, 22, 34));
  }
  return names;
}

// Runs in a fresh directory that is the current one, as when the reader starts the program there.
class DocumentStartTest : public ::testing::Test {
 protected:
  DocumentStartTest() : old_cwd_(fs::current_path()) { fs::current_path(dir_.path()); }
  ~DocumentStartTest() override { fs::current_path(old_cwd_); }

  std::string Full(const std::string& name) const { return (dir_.path() / name).string(); }

  // Locates with the one parameter name; the files, or the exit code when the program ends.
  DocumentFiles Locate(const std::string& name, int* exit_code = nullptr) {
    return Locate(std::vector<std::string>{name, "-Q"}, exit_code);
  }
  // By default Esc leaves a file list and any key closes the error box.
  DocumentFiles Locate(const std::vector<std::string>& args, int* exit_code,
                       const std::string& keys = "\x1b ") {
    terminal_ = ScriptedTerminal();
    terminal_.Type(keys);
    Console console(terminal_);
    UiKit ui(console);
    DocumentFiles files;
    try {
      LocateDocument(ui, args, files);
    } catch (const ProgramExit& exit) {
      if (exit_code != nullptr) {
        *exit_code = exit.code;
      }
    }
    shown_ = testing::ShownText(terminal_);
    return files;
  }

  testing::TempDir dir_;
  fs::path old_cwd_;
  ScriptedTerminal terminal_;
  std::string shown_;  // the screens shown while the program waited for a key
};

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
    EXPECT_EQ(files.document_name, Full(c.document)) << c.given;
    EXPECT_EQ(files.annotation_file_name, Full(c.companion_base + ".ARD")) << c.given;
    EXPECT_EQ(files.index_file_name, Full(c.companion_base + ".ARI")) << c.given;
    for (const std::string& file : c.present) {
      fs::remove(dir_.path() / file);
    }
  }
}

TEST_F(DocumentStartTest, UsesExistingCompanionsWhoseNamesDifferInCase) {
  dir_.Write("guide.txt", "A\r\n");
  dir_.Write("guide.ard", "");
  dir_.Write("Guide.Ari", "");
  DocumentFiles files = Locate("guide");
  EXPECT_EQ(files.annotation_file_name, Full("guide.ard"));
  EXPECT_EQ(files.index_file_name, Full("Guide.Ari"));
}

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
  std::string deep = std::string(70, 'd') + "/" + std::string(70, 'e');
  fs::create_directories(dir_.path() / deep);
  dir_.Write(deep + "/Guide.txt", "A\r\n");
  DocumentFiles files = Locate(deep + "/guide");
  EXPECT_EQ(files.document_name, Full(deep + "/Guide.txt"));
  EXPECT_EQ(files.index_file_name, Full(deep + "/guide.ARI"));
}

TEST_F(DocumentStartTest, MissingDocumentEndsTheProgram) {
  dir_.Write("a.txt", "A\r\n");
  dir_.Write("only.ari", "");
  fs::create_directory(dir_.path() / "folder");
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

TEST_F(DocumentStartTest, ANameWithPatternCharactersThatNamesAFileOpensIt) {
  for (const char* name : {"[draft].txt", "why?.txt", "*.TXT", "notes[1]"}) {
    dir_.Write(name, "A\r\n");
    int code = 0;
    EXPECT_EQ(Locate(name, &code).document_name, Full(name)) << name;
    EXPECT_EQ(code, 0) << name;
    EXPECT_EQ(shown_.find("│ "), std::string::npos) << "no file list for " << name;
  }
  // With the extension added, too.
  EXPECT_EQ(Locate("[draft]").document_name, Full("[draft].txt"));
}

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
    EXPECT_EQ(terminal_.keys_left(), 0u) << label;
    if (!c.listed.empty()) {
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
  run.keys().Press(scan::kDown).Type("\r").Press(0x2D).Type("k");
  EXPECT_EQ(run.Run({run.Path("*.TXT")}).exit_code, 0);
  EXPECT_TRUE(run.Exists("OTHER.ARD"));
  EXPECT_TRUE(run.Exists("OTHER.ARI"));
  EXPECT_FALSE(run.Exists("GUIDE.ARD"));
  EXPECT_EQ(ListRows(run.Frame(0), 2), (std::vector<std::string>{"GUIDE.TXT", "OTHER.TXT"}));
  const Screen& viewer = run.Frame(2);  // waiting for Alt-X
  EXPECT_EQ(viewer.RowUtf8(2, 1, 7), "Line 1 ");
  EXPECT_NE(viewer.RowUtf8(25).find("FILE = " + run.Path("OTHER.TXT")), std::string::npos);
}

}  // namespace
}  // namespace velmorax
