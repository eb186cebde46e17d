/*
 * Compares the index that WriteRecords hands its sink with the one IndexOfText gives, for
 * documents full of awkward line ends and over many slice sizes, read sizes and thread counts, and
 * checks how a build ends early. The fixture writes a document to a temporary directory, opens it,
 * runs the build and gathers the sink's bytes in one string, so that a single comparison covers
 * success and content.
 */
#include "document/index_build.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "document/index_fixture.h"
#include "document/line_access_check.h"
#include "testing/temp_dir.h"

namespace velmorax {
namespace {

class IndexBuildTest : public ::testing::Test {
 protected:
  void Write(const std::string& text) { dir_.Write("doc", text); }

  // The index WriteRecords gives for the document written last, or "failed".
  std::string Build(const BuildShape& shape, const StopTest& stop = {},
                    const RecordSink& sink = {}) {
    const int fd = open((dir_.path() / "doc").c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    std::string index;
    const bool ok = WriteRecords(
        fd,
        [&](std::string_view bytes) {
          index += bytes;
          return !sink || sink(bytes);
        },
        stop, shape);
    close(fd);
    // An index is made of 4-byte records, so these 6 bytes can't equal one.
    return ok ? index : "failed";
  }

  testing::TempDir dir_;
};

// Every mix of line ends, with lines of every length from 0 up, so that each kind of end lands
// on every byte of a slice, of a read and of a 64-byte chunk, split across them too.
std::vector<std::string> Documents() {
  std::vector<std::string> documents = {"", "\r", "\n", "\r\n", "x\r", "\r\r\n"};
  for (const char* end : {"\r", "\n", "\r\n", "\r\r\n", "\n\r"}) {
    std::string text;
    // The lengths run 0, 7, 14 up to 126: with each of these ends the 19th line takes the text
    // past 1200 bytes.
    for (std::size_t length = 0; text.size() < 1200; length = (length + 7) % 150) {
      text += std::string(length, 'x') + end;
    }
    documents.push_back(text);
    documents.push_back(text.substr(0, text.size() - 1));  // cut inside its last line end
  }
  std::mt19937 random(11);
  // CR stands twice, to make runs of CRs and CR LF pairs frequent; the zero byte must count as
  // text.
  const char alphabet[] = {'a', '\r', '\n', '\r', '\0'};
  for (std::size_t size : {63u, 64u, 65u, 777u, 4099u}) {
    std::string text(size, ' ');
    for (char& c : text) {
      c = alphabet[random() % sizeof alphabet];
    }
    documents.push_back(text);
  }
  return documents;
}

TEST_F(IndexBuildTest, EveryShapeGivesTheSameBytes) {
  struct Shape {
    std::size_t slice;
    unsigned threads;
    bool wide = true;
  };
  const Shape shapes[] = {
      {1, 1},  {1, 1, false}, {2, 1},    {31, 1},          {64, 1}, {64, 1, false},
      {65, 1}, {127, 1},      {1000, 1}, {1, 3},           {3, 2},  {64, 5},
      {65, 3}, {127, 7},      {1000, 2}, {1000, 4, false},
  };
  const std::vector<std::string> documents = Documents();
  for (std::size_t d = 0; d < documents.size(); ++d) {
    Write(documents[d]);
    const std::string expected = IndexOfText(documents[d]);
    for (const Shape& shape : shapes) {
      // Reads of 0 take a slice at once; smaller reads put boundaries inside the slices too.
      for (const std::size_t read : {0, 7, 64}) {
        ASSERT_EQ(Build({.slice_size = shape.slice,
                         .read_size = read,
                         .threads = shape.threads,
                         .wide_vectors = shape.wide}),
                  expected)
            << "document " << d << ", slices of " << shape.slice << " read " << read
            << " at a time, " << shape.threads << " threads"
            << (shape.wide ? "" : ", 16 bytes at a time");
      }
    }
  }
}

TEST_F(IndexBuildTest, MachineShapeMatchesOnALargeDocument) {
  std::string text;
  for (int n = 0; text.size() < (3u << 20); ++n) {
    // Just over 3 MiB, so that the default shape has several slices to share: 4 of 1 MiB, or 7 of
    // 512 KiB.
    text += std::string(static_cast<std::size_t>(n % 97), 'y') + (n % 3 == 0 ? "\r\n" : "\n");
  }
  Write(text);
  EXPECT_EQ(Build({}), IndexOfText(text));
  EXPECT_GE(UsefulReadThreads(), 1u);
}

TEST_F(IndexBuildTest, AFailedWriteOrAStopEndsTheBuild) {
  const std::string text(20000, '\n');
  Write(text);
  for (unsigned threads : {1u, 4u}) {
    const BuildShape shape{.slice_size = 64, .threads = threads};
    // The index takes 80004 bytes, less than one full write, so the sink is first called by the
    // final Flush and its false has to come through there.
    EXPECT_EQ(Build(shape, {}, [](std::string_view) { return false; }), "failed") << threads;
    int tests = 0;
    // 20000 bytes make 313 slices of 64. The other threads can't run further ahead of the calling
    // thread's slice than the slots allow, so it does reach its tenth question.
    EXPECT_EQ(Build(shape, [&] { return ++tests == 10; }), "failed") << threads;
    EXPECT_EQ(tests, 10) << "the build ended at the stop, " << threads << " threads";
    EXPECT_EQ(Build(shape, [] { return false; }), IndexOfText(text)) << threads;
  }
}

TEST_F(IndexBuildTest, AnUnreadableDocumentFails) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  // A pipe has no offsets to read at, so the first read fails although the descriptor is open.
  EXPECT_FALSE(WriteRecords(pipe_ends[0], [](std::string_view) { return true; }));
  close(pipe_ends[0]);
  close(pipe_ends[1]);
}

}  // namespace
}  // namespace velmorax
