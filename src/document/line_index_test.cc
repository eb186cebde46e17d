/*
 * Builds line indexes of documents written to a temporary directory and compares their bytes with
 * records written out by hand or worked out from the text. The fixture fixes the document and
 * index paths, and its build step writes the document, indexes it and reads the result back. A
 * last test pairs ready-made indexes and modification times with one document to see which are
 * accepted.
 */
#include "document/line_index.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "document/index_fixture.h"
#include "document/line_access_check.h"
#include "testing/temp_dir.h"

namespace velmorax {
namespace {

namespace fs = std::filesystem;

class LineIndexTest : public ::testing::Test {
 protected:
  LineIndexTest() {
    files_.document_name = (dir_.path() / "guide.txt").string();
    files_.annotation_file_name = (dir_.path() / "guide.ARD").string();
    files_.index_file_name = (dir_.path() / "guide.ARI").string();
  }

  // Builds the index of text and returns its bytes.
  std::string Build(const std::string& text) {
    dir_.Write("guide.txt", text);
    // Not a fatal assertion, which needs a function returning void; after a failed build the read
    // below still runs.
    EXPECT_TRUE(BuildLineIndex(files_.document_name, files_.index_file_name).ok);
    return dir_.Read("guide.ARI");
  }

  testing::TempDir dir_;
  DocumentFiles files_;
};

TEST_F(LineIndexTest, RecordsTheStartOfEveryLine) {
  struct Case {
    std::string text;
    // A final line end adds a record equal to the size: "A\r\nB\r\n" has 6 bytes and gives 0, 3,
    // 6.
    std::vector<std::uint32_t> offsets;
  } cases[] = {
      {"", {0}},
      {"A\r\nB\r\n", {0, 3, 6}},
      {"A\r\nB", {0, 3}},
      {"A\rB\r", {0, 2, 4}},
      {"A\nB\n", {0, 2, 4}},
      {"A\r\r\nB", {0, 2, 4}},  // CR CR LF: an empty line between
      {"A\x1a"
       "B\x1a",
       {0}},
      {"\n\r\n\r", {0, 1, 3, 4}},
      {"\r", {0, 1}},
      {"\n\n", {0, 1, 2}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Build(c.text), IndexBytes(c.offsets)) << ::testing::PrintToString(c.text);
  }
}

TEST_F(LineIndexTest, LargeDocumentsMatchTheByteByByteRules) {
  std::mt19937 random(7);
  const char alphabet[] = {'a', 'b', '\r', '\n', '\x1a', '\0'};
  // 63, 64 and 65 bytes end just before, at and just after a 64-byte chunk of the scan.
  for (std::size_t size : {std::size_t{63}, std::size_t{64}, std::size_t{65}, std::size_t{3000},
                           std::size_t{(1 << 20) + 1000}, std::size_t{3 << 20}}) {
    std::string text(size, ' ');
    for (char& c : text) {
      c = alphabet[random() % sizeof alphabet];
    }
    EXPECT_EQ(Build(text), IndexOfText(text)) << size;
  }
  // Line ends across the boundaries of reads and of chunks.
  for (std::size_t at : {std::size_t{63}, std::size_t{64}, std::size_t{1 << 20}}) {
    // The pair fills bytes at - 1 and at. With at = 64, CR LF must give the single record 65,
    // while CR CR gives 64 and 65.
    for (const char* end : {"\r\n", "\r\r", "\n\r", "\rx"}) {
      std::string text((2 << 20) + 10, 'x');
      text.replace(at - 1, 2, end);
      EXPECT_EQ(Build(text), IndexOfText(text)) << at << " " << ::testing::PrintToString(end);
    }
  }
  // The CR is the last byte, so no byte follows to decide whether it ends a line; it does.
  std::string ending_in_cr((1 << 20) - 1, 'x');
  ending_in_cr += '\r';
  EXPECT_EQ(Build(ending_in_cr), IndexBytes({0, 1 << 20}));
}

TEST_F(LineIndexTest, MissingDocumentBuildsNothing) {
  EXPECT_FALSE(BuildLineIndex(files_.document_name, files_.index_file_name).ok);
  EXPECT_FALSE(fs::exists(files_.index_file_name));
}

TEST_F(LineIndexTest, IndexIsCurrentWhenNotOlderAndFitting) {
  struct Case {
    const char* what;
    std::string index;
    long index_nanoseconds;
    bool current;
  } cases[] = {
      {"same time", IndexBytes({0, 3, 6}), 500, true},
      {"later", IndexBytes({0, 3, 6}), 501, true},
      {"one nanosecond older", IndexBytes({0, 3, 6}), 499, false},
      {"empty", "", 500, false},
      {"part of a record", IndexBytes({0, 3}) + "xy", 500, false},
      {"last record past the end", IndexBytes({0, 3, 7}), 500, false},
      {"last record at the end", IndexBytes({0, 6}), 500, true},
      {"negative last record", IndexBytes({0, 0xFFFFFFFF}), 500, false},
      {"more records than bytes", IndexBytes({0, 0, 0, 0, 0, 0, 0, 0}), 500, false},
  };
  for (const Case& c : cases) {
    dir_.Write("guide.txt", "A\r\nB\r\n");
    dir_.Write("guide.ARI", c.index);
    // Times are set after both writes, which would change them.
    ASSERT_TRUE(testing::SetModified(files_.document_name, 1700000000, 500));
    ASSERT_TRUE(testing::SetModified(files_.index_file_name, 1700000000, c.index_nanoseconds));
    EXPECT_EQ(IndexIsCurrent(files_.document_name, files_.index_file_name), c.current) << c.what;
  }
  fs::remove(files_.index_file_name);
  EXPECT_FALSE(IndexIsCurrent(files_.document_name, files_.index_file_name));
  dir_.Write("guide.ARI", IndexBytes({0}));
  fs::remove(files_.document_name);
  EXPECT_FALSE(IndexIsCurrent(files_.document_name, files_.index_file_name));
}

}  // namespace
}  // namespace velmorax
