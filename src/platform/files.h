#pragma once

#include <sys/stat.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/descriptor.h"

namespace velmorax {

// Asked while long work goes on (an index build, a dump, a wait for the print spooler): true ends
// it. What it looks at (a key, a signal) is the caller's.
using StopTest = std::function<bool()>;

// Tells the file layer to fail at one point, so tests can show that nothing is lost.
struct FileFaults {
  enum class Point { kNone, kCreate, kWrite, kSync, kRename };
  Point fail_at = Point::kNone;
  // When not negative, writes stop after this many bytes in all, as on a full disk.
  std::int64_t byte_limit = -1;
};

// How writing a file went: the reason, for the reader, when it did not.
struct WriteResult {
  bool ok = false;
  std::string failure;  // empty when ok

  explicit operator bool() const { return ok; }
};

// Ignored while the program runs, so that a write they would stop fails and says why: a pipe
// without a reader, a file at its size limit. Programs it starts get them back at their defaults.
inline constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};

// What a write of a name would do. Only a regular file is ever replaced, and only when its owner
// may write it (root included); a character device, such as /dev/null, means "keep nothing".
enum class TargetKind {
  kWritable,  // a regular file is created or replaced, where the links lead
  kDiscard,   // a character device, itself or through links: nothing is written or created
  kRefused,   // a directory, FIFO, socket, block device, dangling link, read-only file, another
              // user's link, or another user's file in a sticky folder (/tmp)
};

// Links are followed only when this holds for them: a link another user made could lead a write
// anywhere this user may write, whatever folder it is in.
bool OwnedByReaderOrRoot(const struct stat& st);

// What name leads to, its links followed as a write would follow them: nothing when it does not
// exist or another user's link is on the way, which reads do not follow either.
std::optional<struct stat> TrustedStatus(const std::string& name);

// Decides without writing anything, by the same rules as AtomicFile::Create and OutputFile::Open.
// Writable also needs the directory the links lead to to let this user add and rename names in
// it, and a name short enough for AtomicFile's temporary beside it; a read-only file system
// refuses.
TargetKind ClassifyTarget(const std::string& target);

// The full path of name: absolute, "." and ".." resolved, case kept. An empty name is the
// current directory, ending in "/". A path longer than the system takes stays as given.
std::string FullPath(const std::string& name);

// Reads size bytes at offset into bytes, again after an interruption or a short read, until
// they are all there or the file ends: how many came, or -1 on an error (errno says which).
std::int64_t ReadFullyAt(int fd, char* bytes, std::size_t size, std::int64_t offset);
// Writes all of bytes, again after an interruption; false on an error (errno says which).
bool WriteAll(int fd, std::string_view bytes);

// Removes the files of this user in the directory dir whose names are prefix, a process number
// and "-" (and anything after it) and whose process no longer runs: what writers killed outright
// left behind, which nothing else would ever remove. Another user's files are theirs to remove.
void RemoveFilesOfGoneProcesses(int dir, std::string_view prefix);

// Names a file to remove when a signal ends the program at once, where no destructor runs: the
// copy of standard input, which nothing else would remove. One at a time, until the object goes.
class RemovedOnFatalSignal {
 public:
  explicit RemovedOnFatalSignal(const std::string& path);
  ~RemovedOnFatalSignal();
  RemovedOnFatalSignal(const RemovedOnFatalSignal&) = delete;
  RemovedOnFatalSignal& operator=(const RemovedOnFatalSignal&) = delete;
};
// For the handler of such a signal: removes that file, with async-signal-safe calls only.
void RemoveFileOnFatalSignal();

// Writes a file so that readers only ever see the old or the complete new contents: the bytes
// go to a temporary file in the same directory, which replaces the target when committed.
// Dropping the object before Commit removes the temporary file and leaves the target as it was.
// A target that is a link is followed: the file it leads to is replaced and the link kept.
class AtomicFile {
 public:
  // kToDisk waits for the bytes to reach the disk before the rename, so even a power cut leaves
  // the old or the new file. kToCache is for files that can be made again from others: it skips
  // that wait, so only a crash of the whole system can leave a damaged file; a kill of the
  // program still leaves the old or the new one.
  enum class Flush { kToDisk, kToCache };

  explicit AtomicFile(std::string target, const FileFaults& faults = {},
                      Flush flush = Flush::kToDisk);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Fails for a target ClassifyTarget refuses. For one it discards, this and the rest succeed
  // and nothing is written or created.
  bool Create();
  bool Write(std::string_view bytes);
  // Flushes to disk, then renames over the target. On failure the target is untouched.
  bool Commit();
  void Abandon();

  // The name written: the target as given until Create has followed its links.
  const std::string& target() const { return target_; }
  // Why the last step failed, as the system words it ("Permission denied"), or "not a regular
  // file" for a target of the wrong kind.
  const std::string& failure() const { return failure_; }

 private:
  // Puts the temporary file in the target's place.
  bool Replace();

  std::string target_;
  FileFaults faults_;
  Flush flush_;
  std::string failure_;
  std::int64_t written_ = 0;
  bool discard_ = false;
  Descriptor dir_fd_;      // the target's directory, opened as a path only
  std::string base_;       // the target's name in it
  std::string temporary_;  // the temporary file's name in it
  Descriptor fd_;
};

// Writes in sequence and in place, for output that is not replaced atomically (dumps): a file
// created or emptied, or extended at its end, a character device (/dev/null, a printer), or the
// standard input of a program (the print spooler). Faults: kCreate fails the opening, kWrite and
// byte_limit the writes. Names are taken as AtomicFile takes them: what ClassifyTarget refuses is
// not opened, and neither is the terminal the program draws on.
class OutputFile {
 public:
  enum class Mode { kOverwrite, kAppend };

  explicit OutputFile(const FileFaults& faults = {});
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates or empties name, or opens it for writing at its end. Appending first cuts the file
  // at the first end-of-file mark (1Ah) among its last 128 bytes, which text files of older
  // systems end with, so the new text follows the old. A device is written as it is.
  bool Open(const std::string& name, Mode mode);
  // Starts command[0], found on PATH and run without a shell, reading what is written here as
  // its standard input; its own output is thrown away.
  bool OpenPipe(const std::vector<std::string>& command);
  // Asked while a write waits for the program to read, or Close for it to end, a few times in
  // each kStopPollMs; true stops the output (stopped() from then on).
  void set_should_stop(StopTest should_stop) { should_stop_ = std::move(should_stop); }
  // False once the bytes could not all be written, or the output was stopped; a program that
  // ended early fails the write rather than ending this one.
  bool Write(std::string_view bytes);
  // Closes, and waits for the program, which gets SIGTERM (and is reaped) when the output was
  // stopped or is stopped while it is waited for. False when nothing was open, closing failed,
  // the output was stopped, or the program did not end with success. Going without a Close is a
  // stop.
  bool Close();

  // Why the last step failed, worded as AtomicFile::failure is.
  const std::string& failure() const { return failure_; }
  bool stopped() const { return stopped_; }
  // Stops the output as the stop test would: nothing more is written or waited for.
  void Stop() { stopped_ = true; }

  static constexpr int kStopPollMs = 20;

 private:
  bool OpenDevice(int dir, const std::string& base);
  // Waits until the program (or device) can take more, or the output is stopped: true to go on.
  bool WaitForReader();
  // Waits for the program to end, ending it once the output is stopped: its status.
  int ReapChild();

  FileFaults faults_;
  StopTest should_stop_;
  std::string failure_;
  std::int64_t written_ = 0;
  bool stopped_ = false;
  Descriptor fd_;
  int child_ = -1;  // the program's process id
};

}  // namespace velmorax
