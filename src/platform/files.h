#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmorax {

// Tells the file layer to fail at one point, so tests can show that nothing is lost.
struct FileFaults {
  enum class Point { kNone, kCreate, kWrite, kSync, kRename };
  Point fail_at = Point::kNone;
  // When not negative, writes stop after this many bytes in all, as on a full disk.
  std::int64_t byte_limit = -1;
};

// Writes a file so that readers only ever see the old or the complete new contents: the bytes
// go to a temporary file in the same directory, which replaces the target when committed.
// Dropping the object before Commit removes the temporary file and leaves the target as it was.
class AtomicFile {
 public:
  // kToDisk waits for the bytes to reach the disk before the rename, so even a power cut leaves
  // the old or the new file. kToCache is for files that can be made again from others: it skips
  // that wait; a kill of the program in the middle of the commit may leave no file at all, never
  // part of one.
  enum class Flush { kToDisk, kToCache };

  explicit AtomicFile(std::string target, const FileFaults& faults = {},
                      Flush flush = Flush::kToDisk);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  bool Create();
  bool Write(std::string_view bytes);
  // Flushes to disk, then renames over the target. On failure the target is untouched.
  bool Commit();
  void Abandon();

  const std::string& target() const { return target_; }
  const std::string& temporary() const { return temporary_; }

 private:
  std::string target_;
  std::string temporary_;
  FileFaults faults_;
  Flush flush_;
  std::int64_t written_ = 0;
  int fd_ = -1;
};

}  // namespace velmorax
