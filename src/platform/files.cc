#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>
#include <utility>

extern char** environ;

namespace velmorax {
namespace {

// Writes all of bytes, or as much as the byte limit of the faults leaves, as on a full disk.
bool WriteUpToLimit(int fd, std::string_view bytes, const FileFaults& faults,
                    std::int64_t& written) {
  if (fd < 0 || faults.fail_at == FileFaults::Point::kWrite) {
    return false;
  }
  bool full = false;
  if (faults.byte_limit >= 0 &&
      written + static_cast<std::int64_t>(bytes.size()) > faults.byte_limit) {
    bytes = bytes.substr(0, static_cast<std::size_t>(faults.byte_limit - written));
    full = true;
  }
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    written += n;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return !full;
}

// Holds SIGPIPE back while it lives, so that writing to a program that has ended fails with
// EPIPE; a SIGPIPE raised meanwhile is taken away before the mask is put back.
class SigpipeHeld {
 public:
  SigpipeHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
  }
  ~SigpipeHeld() {
    if (sigismember(&previous_, SIGPIPE) == 0) {
      sigset_t pending;
      sigpending(&pending);
      if (sigismember(&pending, SIGPIPE) == 1) {
        const timespec no_wait{};
        sigtimedwait(&pipe_, nullptr, &no_wait);
      }
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  SigpipeHeld(const SigpipeHeld&) = delete;
  SigpipeHeld& operator=(const SigpipeHeld&) = delete;

 private:
  sigset_t pipe_;
  sigset_t previous_;
};

constexpr char kEndOfFileMark = 0x1A;
constexpr off_t kEndOfFileWindow = 128;

bool CutAtEndOfFileMark(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    return true;
  }
  const off_t start = std::max<off_t>(0, st.st_size - kEndOfFileWindow);
  char tail[kEndOfFileWindow];
  const ssize_t n = pread(fd, tail, static_cast<std::size_t>(st.st_size - start), start);
  if (n < 0) {
    return false;
  }
  const void* mark = std::memchr(tail, kEndOfFileMark, static_cast<std::size_t>(n));
  return mark == nullptr || ftruncate(fd, start + (static_cast<const char*>(mark) - tail)) == 0;
}

// Starts the program with its standard input reading from fd and its output going nowhere.
bool SpawnReading(const std::vector<std::string>& command, int fd, pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fd, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, pipe;
  sigemptyset(&none);
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &pipe);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> argv;
  for (const std::string& word : command) {
    argv.push_back(const_cast<char*>(word.c_str()));
  }
  argv.push_back(nullptr);
  const int result =
      posix_spawnp(&pid, command[0].c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return result == 0;
}

// Removes what earlier writes of the file named base left in dir when they were killed: their
// temporary files, named after a process that no longer runs. Nothing else would ever remove
// them, and an index's may be large.
void RemoveLeftovers(const std::string& dir, const std::string& base) {
  DIR* stream = opendir(dir.empty() ? "." : dir.c_str());
  if (stream == nullptr) {
    return;
  }
  const std::string prefix = "." + base + ".tmp";
  while (const dirent* entry = readdir(stream)) {
    std::string_view rest = entry->d_name;
    if (!rest.starts_with(prefix)) {
      continue;
    }
    rest.remove_prefix(prefix.size());
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
    if (error != std::errc() || pid <= 0 || !rest.starts_with('-') ||
        (kill(pid, 0) == 0 || errno != ESRCH)) {
      continue;
    }
    unlinkat(dirfd(stream), entry->d_name, 0);
  }
  closedir(stream);
}

}  // namespace

AtomicFile::AtomicFile(std::string target, const FileFaults& faults, Flush flush)
    : target_(std::move(target)), faults_(faults), flush_(flush) {}

AtomicFile::~AtomicFile() { Abandon(); }

bool AtomicFile::Create() {
  if (faults_.fail_at == FileFaults::Point::kCreate) {
    return false;
  }
  // Replace what a link points at, not the link, and keep the permissions the file had.
  if (char* real = realpath(target_.c_str(), nullptr); real != nullptr) {
    target_ = real;
    free(real);
  }
  struct stat old_file {};
  bool replacing = stat(target_.c_str(), &old_file) == 0;
  std::size_t slash = target_.rfind('/');
  std::string dir = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  RemoveLeftovers(dir, base);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name =
        dir + "." + base + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    // 0666 lets the umask decide, as for any file the user creates.
    fd_ = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      temporary_ = std::move(name);
      if (replacing) {
        fchmod(fd_, old_file.st_mode & 07777);
      }
      return true;
    }
    if (errno != EEXIST) {
      return false;
    }
  }
  return false;
}

bool AtomicFile::Write(std::string_view bytes) {
  return WriteUpToLimit(fd_, bytes, faults_, written_);
}

bool AtomicFile::Commit() {
  if (fd_ < 0) {
    return false;
  }
  bool ok =
      faults_.fail_at != FileFaults::Point::kSync && (flush_ == Flush::kToCache || fsync(fd_) == 0);
  ok = close(fd_) == 0 && ok;
  fd_ = -1;
  ok = ok && faults_.fail_at != FileFaults::Point::kRename && Replace();
  if (!ok) {
    Abandon();
    return false;
  }
  temporary_.clear();
  return true;
}

bool AtomicFile::Replace() {
  // Renaming over an existing file makes some file systems (ext4) write the new data out first,
  // the very wait kToCache is for. Exchanging the two names does not, and the target name still
  // always holds a whole file; the old one, now under the temporary name, is then removed.
  if (flush_ == Flush::kToCache &&
      renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0) {
    unlink(temporary_.c_str());
    return true;
  }
  return rename(temporary_.c_str(), target_.c_str()) == 0;
}

void AtomicFile::Abandon() {
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
  if (!temporary_.empty()) {
    unlink(temporary_.c_str());
    temporary_.clear();
  }
}

OutputFile::OutputFile(const FileFaults& faults) : faults_(faults) {}

OutputFile::~OutputFile() { Close(); }

bool OutputFile::Open(const std::string& name, Mode mode) {
  if (fd_ >= 0 || faults_.fail_at == FileFaults::Point::kCreate) {
    return false;
  }
  // Appending reads the end of the file for its mark.
  const int flags =
      mode == Mode::kAppend ? O_RDWR | O_CREAT | O_APPEND : O_WRONLY | O_CREAT | O_TRUNC;
  fd_ = open(name.c_str(), flags | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    return false;
  }
  written_ = 0;
  if (mode == Mode::kAppend && !CutAtEndOfFileMark(fd_)) {
    Close();
    return false;
  }
  return true;
}

bool OutputFile::OpenPipe(const std::vector<std::string>& command) {
  if (fd_ >= 0 || command.empty() || faults_.fail_at == FileFaults::Point::kCreate) {
    return false;
  }
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    return false;
  }
  pid_t pid = -1;
  const bool started = SpawnReading(command, ends[0], pid);
  close(ends[0]);
  if (!started) {
    close(ends[1]);
    return false;
  }
  fd_ = ends[1];
  child_ = pid;
  written_ = 0;
  return true;
}

bool OutputFile::Write(std::string_view bytes) {
  const SigpipeHeld held;
  return WriteUpToLimit(fd_, bytes, faults_, written_);
}

bool OutputFile::Close() {
  if (fd_ < 0) {
    return false;
  }
  bool ok = close(fd_) == 0;
  fd_ = -1;
  if (child_ > 0) {
    int status = 0;
    pid_t ended;
    do {
      ended = waitpid(child_, &status, 0);
    } while (ended < 0 && errno == EINTR);
    ok = ok && ended == child_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    child_ = -1;
  }
  return ok;
}

}  // namespace velmorax
