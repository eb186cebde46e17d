/*
 * Sets known modification times on a temporary file and checks what ReadFileStamp makes of them:
 * the exact nanoseconds, the order of stamps and the date from which there is none.
 */
#include "platform/file_stamp.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>

#include "testing/temp_dir.h"

namespace velmorax {
namespace {

namespace fs = std::filesystem;

TEST(FileStampTest, ReadsTheFileToTheNanosecondAndOrdersStamps) {
  testing::TempDir dir;
  const fs::path file = dir.Write("a", "");
  ASSERT_TRUE(testing::SetModified(file, 951825600, 123456789));  // 2000-02-29 12:00:00 UTC
  const std::optional<FileStamp> stamp = ReadFileStamp(file.string());
  ASSERT_TRUE(stamp);
  EXPECT_EQ(*stamp, (FileStamp{951825600, 123456789}));

  // One nanosecond more than the file's stamp, the smallest step that must still change the order.
  const FileStamp later{951825600, 123456790};
  EXPECT_GT(later, *stamp);
  EXPECT_LT(*stamp, later);
  EXPECT_GE(*stamp, *stamp);
  EXPECT_GT((FileStamp{951825601, 0}), later);  // seconds first

  EXPECT_FALSE(ReadFileStamp((dir.path() / "none").string()));
}

TEST(FileStampTest, DatesFrom2199OnAreNoStamp) {
  testing::TempDir dir;
  const fs::path file = dir.Write("a", "");
  // The two dates at the upper limit are one second apart, so a limit wrong by a second fails.
  const struct {
    std::time_t seconds;
    bool valid;
  } cases[] = {
      {-2147483648, true},  // 1901-12-13, the earliest that every file system here keeps
      {0, true},           {7226582399, true},  // 2198-12-31 23:59:59
      {7226582400, false},                      // 2199-01-01
      {8000000000, false},                      // 2223
  };
  for (const auto& c : cases) {
    // Without the assertion, a date that could not be set would leave the read judging an earlier
    // one.
    ASSERT_TRUE(testing::SetModified(file, c.seconds, 0));
    EXPECT_EQ(ReadFileStamp(file.string()).has_value(), c.valid) << c.seconds;
  }
}

}  // namespace
}  // namespace velmorax
