/*
 * Checks, on real files in a temporary directory, how SiblingName completes paths and swaps
 * extensions and which names FileExists accepts. The fixture makes that directory the current one,
 * so relative names resolve in it and Full gives the expected absolute form.
 */
#include "document/document_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "testing/temp_dir.h"

namespace velmorax {
namespace {

namespace fs = std::filesystem;

// Runs in a fresh directory that is the current one, as when the reader starts the program there.
class DocumentNamesTest : public ::testing::Test {
 protected:
  DocumentNamesTest() : old_cwd_(fs::current_path()) { fs::current_path(dir_.path()); }
  // The body runs before the members are destroyed, so the process has left the directory by the
  // time dir_ goes.
  ~DocumentNamesTest() override { fs::current_path(old_cwd_); }

  std::string Full(const std::string& name) const { return (dir_.path() / name).string(); }

  testing::TempDir dir_;
  fs::path old_cwd_;
};

TEST_F(DocumentNamesTest, SiblingNameMakesTheFullPathAndReplacesTheExtension) {
  fs::create_directory(dir_.path() / "data");
  // A leading dot starts no extension, so .profile gains one; the empty name becomes the directory
  // itself and yields .ARD inside it. data/x does not exist, so its .. must be resolved in the
  // text alone.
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
  // Asserted, since without the pipe the check on it would pass for a missing file.
  ASSERT_EQ(mkfifo(Full("pipe").c_str(), 0600), 0);
  EXPECT_TRUE(FileExists(Full("guide.txt")));
  EXPECT_TRUE(FileExists("guide.txt"));
  EXPECT_FALSE(FileExists(Full("missing")));
  EXPECT_FALSE(FileExists(Full("folder")));
  EXPECT_FALSE(FileExists(Full("pipe")));  // and does not wait for a writer
  EXPECT_FALSE(FileExists(std::string(5000, 'a')));
}

}  // namespace
}  // namespace velmorax
