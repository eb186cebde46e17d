#pragma once

#include <sys/stat.h>

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace velmorax {

// When a file was last modified, to the nanosecond, as the file system keeps it: in UTC, so that
// a change of summer time never reorders two stamps. Later stamps compare greater.
struct FileStamp {
  std::int64_t seconds = 0;  // since 1970-01-01 UTC
  std::int64_t nanoseconds = 0;

  friend auto operator<=>(const FileStamp&, const FileStamp&) = default;
};

// The modification stamp of a file's status.
inline FileStamp StampOf(const struct stat& status) {
  return {status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
}

// The stamp of the file that name names, opened without waiting (a FIFO is refused, not waited
// for); nothing when it cannot be opened for reading or its date lies outside the years
// 1901..2198, which no stamp of a real file does.
std::optional<FileStamp> ReadFileStamp(const std::string& name);

}  // namespace velmorax
