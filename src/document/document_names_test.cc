/*
 * Checks how a typed name becomes a document and its companion paths, using real files in a
 * temporary directory. The fixture makes that directory the current one, so relative names resolve
 * there. Locate runs LocateDocument on a scripted terminal and turns the ProgramExit of a failed
 * search into an exit code. It also replaces shown_ on each call, so a test must look at the text
 * before it locates again.
 */
#include "document/document_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/program_exit.h"
#include "platform/scripted_terminal.h"
#include "testing/screen_text.h"
#include "testing/temp_dir.h"

namespace velmorax {
namespace {

namespace fs = std::filesystem;

// Runs in a fresh directory that is the current one, as when the reader starts the program there.
class DocumentNamesTest : public ::testing::Test {
 protected:
  // The members are set up before the body runs, so old_cwd_ holds the directory in use before the
  // change.
  DocumentNamesTest() : old_cwd_(fs::current_path()) { fs::current_path(dir_.path()); }
  // Goes back before dir_ is destroyed, as a destructor's body runs ahead of its members'
  // destructors.
  ~DocumentNamesTest() override { fs::current_path(old_cwd_); }

  std::string Full(const std::string& name) const { return (dir_.path() / name).string(); }

  // Locates with the one parameter name; the files, or the exit code when the program ends.
  DocumentFiles Locate(const std::string& name, int* exit_code = nullptr) {
    // The second parameter has no effect on the search, since LocateDocument looks at the first
    // alone.
    return Locate(std::vector<std::string>{name, "-Q"}, exit_code);
  }
  DocumentFiles Locate(const std::vector<std::string>& args, int* exit_code) {
    ScriptedTerminal terminal;
    terminal.Type("\x1b ");  // Esc leaves a file list; any key closes the error box
    Console console(terminal);
    UiKit ui(console);
    DocumentFiles files;
    try {
      LocateDocument(ui, args, files);
    } catch (const ProgramExit& exit) {
      // Left untouched when nothing is thrown, so callers start it at 0.
      if (exit_code != nullptr) {
        *exit_code = exit.code;
      }
    }
    // Taken here because the terminal and its screens end with this call.
    shown_ = testing::ShownText(terminal);
    return files;
  }

  testing::TempDir dir_;
  fs::path old_cwd_;
  std::string shown_;  // the screens shown while the program waited for a key
};

TEST_F(DocumentNamesTest, SiblingNameMakesTheFullPathAndReplacesTheExtension) {
  fs::create_directory(dir_.path() / "data");
  // The path is resolved as text, so data/x need not exist for data/x/../../guide. to become
  // guide. in the fixture's directory. Only the last extension goes: a.b.c gives a.b.ARD. The
  // leading dot of .profile starts no extension, so .ARD is added. The empty name becomes the
  // directory with its slash, and .ARD follows that.
  struct Case {
    std::string name;
    std::string full;
    std::string sibling;
  } cases[] = {
      {"guide", "guide", "guide.ARD"},
      {"Guide.Txt", "Guide.Txt", "Guide.ARD"},
      {"data/../data/./a.b.c", "data/a.b.c", "data/a.b.ARD"},
      {"data/x/../../guide.", "guide.", "guide.ARD"},
      {".profile", ".profile", ".profile.ARD"},
      {"", "", ".ARD"},
  };
  for (const Case& c : cases) {
    // A copy, because SiblingName overwrites its argument with the full path, which the second
    // check reads.
    std::string name = c.name;
    EXPECT_EQ(SiblingName(name, ".ARD"), Full(c.sibling)) << c.name;
    EXPECT_EQ(name, Full(c.full)) << c.name;
  }
  std::string absolute = "/a/../b/./c.txt";
  EXPECT_EQ(SiblingName(absolute, ".ARI"), "/b/c.ARI");
  EXPECT_EQ(absolute, "/b/c.txt");
  std::string long_name = std::string(120, 'n') + ".txt";
  EXPECT_EQ(SiblingName(long_name, ".ARI"), Full(std::string(120, 'n') + ".ARI"));
}

TEST_F(DocumentNamesTest, FileExistsOnlyForReadableOrdinaryFiles) {
  dir_.Write("guide.txt", "text");
  fs::create_directory(dir_.path() / "folder");
  ASSERT_EQ(mkfifo(Full("pipe").c_str(), 0600), 0);
  EXPECT_TRUE(FileExists(Full("guide.txt")));
  EXPECT_TRUE(FileExists("guide.txt"));
  EXPECT_FALSE(FileExists(Full("missing")));
  EXPECT_FALSE(FileExists(Full("folder")));
  EXPECT_FALSE(FileExists(Full("pipe")));  // and does not wait for a writer
  // Longer than a path may be, so open fails and the name counts as missing.
  EXPECT_FALSE(FileExists(std::string(5000, 'a')));
}

TEST_F(DocumentNamesTest, FindsTheDocumentAsGivenThenDocThenTxtInAnyCase) {
  // GUIDE.DOC beats GUIDE.TXT because .DOC is tried first. For guide.dat the extension is
  // replaced, not added to, which leads to GUIDE.TXT. The companions keep the letters of the given
  // name, not those of the document found. The last case leaves the directory and enters it again
  // by its own name.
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
    // Each case must see its own files alone: a GUIDE.DOC left behind would be found for guide.dat
    // before GUIDE.TXT.
    for (const std::string& file : c.present) {
      fs::remove(dir_.path() / file);
    }
  }
}

// The names sought end in .ARD and .ARI, yet the spelling on disk is returned, so that no second
// companion appears next to the first.
TEST_F(DocumentNamesTest, UsesExistingCompanionsWhoseNamesDifferInCase) {
  dir_.Write("guide.txt", "A\r\n");
  dir_.Write("guide.ard", "");
  dir_.Write("Guide.Ari", "");
  DocumentFiles files = Locate("guide");
  EXPECT_EQ(files.annotation_file_name, Full("guide.ard"));
  EXPECT_EQ(files.index_file_name, Full("Guide.Ari"));
}

// The directory guide is not an ordinary file, so the search moves on to the added extensions. For
// guide.ari the index name resolves to that very file; SameFile rejects it as the document, and
// guide.txt is reached by replacing the extension.
TEST_F(DocumentNamesTest, SkipsADirectoryAndADocumentThatIsItsOwnCompanion) {
  fs::create_directory(dir_.path() / "guide");
  dir_.Write("guide.ari", "\0\0\0\0");
  dir_.Write("guide.txt", "A\r\n");
  EXPECT_EQ(Locate("guide").document_name, Full("guide.txt"));
  DocumentFiles files = Locate("guide.ari");
  EXPECT_EQ(files.document_name, Full("guide.txt"));
  EXPECT_EQ(files.index_file_name, Full("guide.ari"));
}

TEST_F(DocumentNamesTest, KeepsLongPaths) {
  std::string deep = std::string(70, 'd') + "/" + std::string(70, 'e');
  fs::create_directories(dir_.path() / deep);
  dir_.Write(deep + "/Guide.txt", "A\r\n");
  DocumentFiles files = Locate(deep + "/guide");
  EXPECT_EQ(files.document_name, Full(deep + "/Guide.txt"));
  EXPECT_EQ(files.index_file_name, Full(deep + "/guide.ARI"));
}

TEST_F(DocumentNamesTest, MissingDocumentEndsTheProgram) {
  dir_.Write("a.txt", "A\r\n");
  dir_.Write("only.ari", "");
  fs::create_directory(dir_.path() / "folder");
  ASSERT_EQ(mkfifo(Full("pipe.TXT").c_str(), 0600), 0);
  // The names fail in different ways: *.txt lists a.txt, which Esc declines; the empty name, the
  // dot and folder/ resolve to paths ending in a slash; pipe leads to pipe.TXT, which is no
  // ordinary file; only.ari is its own index.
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

TEST_F(DocumentNamesTest, ANameWithPatternCharactersThatNamesAFileOpensIt) {
  // The name is tried literally before the picker is considered, so an existing file wins over its
  // reading as a pattern.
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

}  // namespace
}  // namespace velmorax
