#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/threads.h"

extern char** environ;

namespace velmorax {
namespace {

// Writes all of bytes, or as much as the byte limit of the faults leaves, as on a full disk.
// A descriptor that takes no more for now (EAGAIN) is written again once wait_ready says so.
// Returns 0, or the error that stopped the writing.
int WriteUpToLimit(int fd, std::string_view bytes, const FileFaults& faults, std::int64_t& written,
                   const std::function<bool()>& wait_ready = {}) {
  if (faults.fail_at == FileFaults::Point::kWrite) {
    return EIO;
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
      if (errno == EAGAIN && wait_ready) {
        if (wait_ready()) {
          continue;
        }
        return ECANCELED;
      }
      return errno;
    }
    written += n;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return full ? ENOSPC : 0;
}

constexpr const char* kNotRegular = "not a regular file";
constexpr const char* kForeignLink = "a link owned by another user";
constexpr const char* kOwnTerminal = "the terminal the program draws on";

// Whether fd is the terminal this program draws on: its controlling terminal, or the one its
// standard streams are.
bool IsOwnTerminal(int fd) {
  if (isatty(fd) == 0) {
    return false;
  }
  const pid_t session = tcgetsid(fd);
  if (session >= 0 && session == getsid(0)) {
    return true;
  }
  struct stat device {};
  if (fstat(fd, &device) != 0) {
    return true;  // unknown: not written
  }
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    struct stat st {};
    if (isatty(stream) != 0 && fstat(stream, &st) == 0 && st.st_rdev == device.st_rdev) {
      return true;
    }
  }
  return false;
}

// True for no error; otherwise keeps the system's words for it in failure.
bool NoError(int error, std::string& failure) {
  if (error != 0) {
    failure = std::strerror(error);
  }
  return error == 0;
}

// Where a write of a name lands once its links are followed, and whether it may.
struct Destination {
  TargetKind kind = TargetKind::kRefused;
  std::string failure;  // why it is refused
  Descriptor dir;       // the directory holding the file, opened as a path only
  std::string base;     // the file's name in dir
  std::string path;     // dir and base as one name, relative when the target was
  bool exists = false;
  mode_t mode = 0;  // the permission bits of the file replaced
};

// Links are followed by hand, each from the directory it is in, so that no name ever needs the
// working directory's in full (which may be longer than the system takes). This many make a loop.
constexpr int kMaxLinks = 40;

void Refuse(Destination& destination, int error) {
  destination.kind = TargetKind::kRefused;
  NoError(error, destination.failure);
}

// Writable when this user may add the temporary file to the directory and rename it there, over
// the file st describes when it exists: in a sticky folder (/tmp) only its owner, the folder's
// owner and root may.
void RefuseUnlessDirectoryWritable(Destination& destination, const struct stat* existing) {
  if (faccessat(destination.dir.get(), ".", W_OK | X_OK, AT_EACCESS) != 0) {
    Refuse(destination, errno);
    return;
  }
  struct stat folder {};
  const uid_t reader = geteuid();
  if (existing != nullptr && reader != 0 && existing->st_uid != reader &&
      fstat(destination.dir.get(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 &&
      folder.st_uid != reader) {
    Refuse(destination, EPERM);
    return;
  }
  destination.kind = TargetKind::kWritable;
}

// The text of the link base in dir, or empty with errno set.
std::string ReadLink(int dir, const std::string& base) {
  std::string text(PATH_MAX, '\0');
  const ssize_t n = readlinkat(dir, base.c_str(), text.data(), text.size());
  if (n < 0 || static_cast<std::size_t>(n) == text.size()) {
    errno = n < 0 ? errno : ENAMETOOLONG;
    return {};
  }
  text.resize(static_cast<std::size_t>(n));
  return text;
}

// Follows the links of target to the name a write would land on, and judges what is there.
void Resolve(const std::string& target, Destination& destination) {
  std::string name = target;
  std::string prefix;  // the directory part of destination.path
  for (int links = 0;; ++links) {
    if (name.empty() || name.back() == '/') {
      Refuse(destination, name.empty() ? ENOENT : EISDIR);
      return;
    }
    const std::size_t slash = name.rfind('/');
    const std::string dir_part = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    destination.base = name.substr(dir_part.size());
    prefix = name.front() == '/' ? dir_part : prefix + dir_part;
    destination.path = prefix + destination.base;
    // A link's relative text starts from the directory the link is in.
    const int from = destination.dir.valid() ? destination.dir.get() : AT_FDCWD;
    Descriptor dir(
        openat(from, dir_part.empty() ? "." : dir_part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const int open_error = errno;
    destination.dir = std::move(dir);
    if (!destination.dir.valid()) {
      Refuse(destination, open_error);
      return;
    }
    struct stat st {};
    if (fstatat(destination.dir.get(), destination.base.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // A new file, unless a link led here.
      if (errno != ENOENT || links > 0) {
        Refuse(destination, errno);
      } else {
        RefuseUnlessDirectoryWritable(destination, nullptr);
      }
      return;
    }
    if (S_ISLNK(st.st_mode)) {
      // Another user's link could lead the write to any file this user may write.
      if (!OwnedByReaderOrRoot(st)) {
        destination.kind = TargetKind::kRefused;
        destination.failure = kForeignLink;
        return;
      }
      if (links == kMaxLinks) {
        Refuse(destination, ELOOP);
        return;
      }
      name = ReadLink(destination.dir.get(), destination.base);
      if (name.empty()) {
        Refuse(destination, errno);
        return;
      }
      continue;
    }
    if (S_ISCHR(st.st_mode)) {
      destination.kind = TargetKind::kDiscard;
    } else if (!S_ISREG(st.st_mode)) {
      destination.kind = TargetKind::kRefused;
      destination.failure = kNotRegular;
    } else if ((st.st_mode & S_IWUSR) == 0) {
      // Root could write it, but its owner said it is not to change.
      Refuse(destination, EACCES);
    } else {
      destination.exists = true;
      destination.mode = st.st_mode & 0777;
      RefuseUnlessDirectoryWritable(destination, &st);
    }
    return;
  }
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

// Returns 0, or the error that stopped the cut.
int CutAtEndOfFileMark(int fd, off_t size) {
  const off_t start = std::max<off_t>(0, size - kEndOfFileWindow);
  char tail[kEndOfFileWindow];
  const ssize_t n = pread(fd, tail, static_cast<std::size_t>(size - start), start);
  if (n < 0) {
    return errno;
  }
  const void* mark = std::memchr(tail, kEndOfFileMark, static_cast<std::size_t>(n));
  return mark == nullptr || ftruncate(fd, start + (static_cast<const char*>(mark) - tail)) == 0
             ? 0
             : errno;
}

// Starts the program with its standard input reading from fd and its output going nowhere.
// Returns 0, or the error that kept it from starting.
int SpawnReading(const std::vector<std::string>& command, int fd, pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fd, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The signals this program ignores would stay ignored in the spooler otherwise.
  sigset_t none, ignored;
  sigemptyset(&none);
  sigemptyset(&ignored);
  for (const int s : kIgnoredSignals) {
    sigaddset(&ignored, s);
  }
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &ignored);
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
  return result;
}

// The temporary file beside base: "." base ".tmp" pid "-" attempt.
std::string TemporaryName(const std::string& base, int attempt) {
  return "." + base + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(attempt);
}

// Whether the longest temporary name of base fits in a directory entry: the largest process
// number, the last attempt.
bool TemporaryFits(const std::string& base) {
  const std::size_t pid_digits = std::to_string(std::numeric_limits<pid_t>::max()).size();
  return TemporaryName(base, 99).size() - std::to_string(getpid()).size() + pid_digits <= NAME_MAX;
}

// Where RemovedOnFatalSignal keeps its name: a signal handler can reach only static storage.
char g_removed_on_signal[PATH_MAX];
volatile std::sig_atomic_t g_remove_on_signal = 0;

}  // namespace

RemovedOnFatalSignal::RemovedOnFatalSignal(const std::string& path) {
  if (path.size() < sizeof g_removed_on_signal) {
    std::memcpy(g_removed_on_signal, path.c_str(), path.size() + 1);
    g_remove_on_signal = 1;
  }
}

RemovedOnFatalSignal::~RemovedOnFatalSignal() { g_remove_on_signal = 0; }

void RemoveFileOnFatalSignal() {
  if (g_remove_on_signal != 0) {
    unlink(g_removed_on_signal);
  }
}

bool OwnedByReaderOrRoot(const struct stat& st) { return st.st_uid == geteuid() || st.st_uid == 0; }

std::optional<struct stat> TrustedStatus(const std::string& name) {
  Destination destination;
  Resolve(name, destination);
  struct stat st {};
  if (destination.failure == kForeignLink || !destination.dir.valid() ||
      fstatat(destination.dir.get(), destination.base.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::nullopt;
  }
  return st;
}

TargetKind ClassifyTarget(const std::string& target) {
  Destination destination;
  Resolve(target, destination);
  if (destination.kind == TargetKind::kWritable && !TemporaryFits(destination.base)) {
    return TargetKind::kRefused;
  }
  return destination.kind;
}

std::string FullPath(const std::string& name) {
  std::error_code error;
  // "." makes an empty name the current directory.
  std::filesystem::path full = std::filesystem::absolute(name.empty() ? "." : name, error);
  // A full path longer than the system takes cannot be opened; below a working directory that
  // deep only the relative name can.
  if (error || full.native().size() >= PATH_MAX) {
    full = name;
  }
  return full.lexically_normal().string();
}

std::int64_t ReadFullyAt(int fd, char* bytes, std::size_t size, std::int64_t offset) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = pread(fd, bytes + got, size - got, offset + static_cast<std::int64_t>(got));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      return -1;
    }
    if (n == 0) {
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(got);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno != EINTR) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
  }
  return true;
}

void RemoveFilesOfGoneProcesses(int dir, std::string_view prefix) {
  Descriptor listing(openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  DIR* stream = listing.valid() ? fdopendir(listing.get()) : nullptr;
  if (stream == nullptr) {
    return;
  }
  listing.Release();  // the stream's now, closed with it
  while (const dirent* entry = readdir(stream)) {
    std::string_view rest = entry->d_name;
    if (!rest.starts_with(prefix)) {
      continue;
    }
    rest.remove_prefix(prefix.size());
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
    struct stat st {};
    if (error != std::errc() || pid <= 0 || !rest.starts_with('-') ||
        (kill(pid, 0) == 0 || errno != ESRCH) ||
        fstatat(dirfd(stream), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        st.st_uid != geteuid()) {
      continue;
    }
    unlinkat(dirfd(stream), entry->d_name, 0);
  }
  closedir(stream);
}

AtomicFile::AtomicFile(std::string target, const FileFaults& faults, Flush flush)
    : target_(std::move(target)), faults_(faults), flush_(flush) {}

AtomicFile::~AtomicFile() { Abandon(); }

bool AtomicFile::Create() {
  if (faults_.fail_at == FileFaults::Point::kCreate) {
    return NoError(EIO, failure_);
  }
  Destination destination;
  Resolve(target_, destination);
  target_ = destination.path;
  if (destination.kind != TargetKind::kWritable) {
    failure_ = destination.failure;
    discard_ = destination.kind == TargetKind::kDiscard;
    return discard_;
  }
  if (!TemporaryFits(destination.base)) {
    return NoError(ENAMETOOLONG, failure_);
  }
  dir_fd_ = std::move(destination.dir);
  base_ = destination.base;
  RemoveFilesOfGoneProcesses(dir_fd_.get(), "." + base_ + ".tmp");
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName(base_, attempt);
    // A new file gets 0666 less the umask, as any file the user creates; a replaced one starts
    // no more open than it was, and then gets its bits exactly.
    fd_.Reset(openat(dir_fd_.get(), name.c_str(),
                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                     destination.exists ? destination.mode : 0666));
    if (fd_.valid()) {
      temporary_ = std::move(name);
      if (destination.exists && fchmod(fd_.get(), destination.mode) != 0) {
        const int error = errno;
        Abandon();
        return NoError(error, failure_);
      }
      return true;
    }
    if (errno != EEXIST) {
      return NoError(errno, failure_);
    }
  }
  return NoError(EEXIST, failure_);
}

bool AtomicFile::Write(std::string_view bytes) {
  if (discard_) {
    return true;
  }
  return fd_.valid() && NoError(WriteUpToLimit(fd_.get(), bytes, faults_, written_), failure_);
}

bool AtomicFile::Commit() {
  if (discard_) {
    return true;
  }
  if (!fd_.valid()) {
    return false;
  }
  int error = faults_.fail_at == FileFaults::Point::kSync          ? EIO
              : flush_ == Flush::kToCache || fsync(fd_.get()) == 0 ? 0
                                                                   : errno;
  const int close_error = fd_.Close();
  if (error == 0) {
    error = close_error;
  }
  if (error == 0 && faults_.fail_at == FileFaults::Point::kRename) {
    error = EIO;
  }
  const bool ok = NoError(error, failure_) && Replace();
  if (ok) {
    temporary_.clear();
  }
  Abandon();
  return ok;
}

bool AtomicFile::Replace() {
  // Renaming over an existing file makes some file systems (ext4) write the new data out first,
  // the very wait kToCache is for. Exchanging the two names does not, and the target name still
  // always holds a whole file; the old one, now under the temporary name, is then removed. The
  // name may have changed hands since Create, so what was swapped away is swapped back unless
  // it is a regular file.
  if (flush_ == Flush::kToCache && renameat2(dir_fd_.get(), temporary_.c_str(), dir_fd_.get(),
                                             base_.c_str(), RENAME_EXCHANGE) == 0) {
    struct stat old_file {};
    if (fstatat(dir_fd_.get(), temporary_.c_str(), &old_file, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(old_file.st_mode)) {
      unlinkat(dir_fd_.get(), temporary_.c_str(), 0);
      return true;
    }
    if (renameat2(dir_fd_.get(), temporary_.c_str(), dir_fd_.get(), base_.c_str(),
                  RENAME_EXCHANGE) != 0) {
      temporary_.clear();  // it holds what was swapped away, which is not ours to remove
    }
    failure_ = kNotRegular;
    return false;
  }
  struct stat old_file {};
  if (fstatat(dir_fd_.get(), base_.c_str(), &old_file, AT_SYMLINK_NOFOLLOW) == 0 &&
      !S_ISREG(old_file.st_mode)) {
    failure_ = kNotRegular;
    return false;
  }
  return NoError(
      renameat(dir_fd_.get(), temporary_.c_str(), dir_fd_.get(), base_.c_str()) == 0 ? 0 : errno,
      failure_);
}

void AtomicFile::Abandon() {
  fd_.Reset();
  if (!temporary_.empty()) {
    unlinkat(dir_fd_.get(), temporary_.c_str(), 0);
    temporary_.clear();
  }
  dir_fd_.Reset();
}

OutputFile::OutputFile(const FileFaults& faults) : faults_(faults) {}

OutputFile::~OutputFile() {
  if (fd_.valid()) {
    stopped_ = true;  // left without a Close (a signal ends the program): nothing is waited for
  }
  Close();
}

bool OutputFile::Open(const std::string& name, Mode mode) {
  if (fd_.valid()) {
    return false;
  }
  if (faults_.fail_at == FileFaults::Point::kCreate) {
    return NoError(EIO, failure_);
  }
  Destination destination;
  Resolve(name, destination);
  if (destination.kind == TargetKind::kDiscard) {
    return OpenDevice(destination.dir.get(), destination.base);
  }
  if (destination.kind != TargetKind::kWritable) {
    failure_ = destination.failure;
    return false;
  }
  // Appending reads the end of the file for its mark. Nothing is emptied before it is seen to
  // be a regular file, and what took the name meanwhile is not waited for.
  const int flags = mode == Mode::kAppend ? O_RDWR | O_APPEND : O_WRONLY;
  fd_.Reset(openat(destination.dir.get(), destination.base.c_str(),
                   flags | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd_.valid()) {
    return NoError(errno, failure_);
  }
  written_ = 0;
  struct stat st {};
  int error = fstat(fd_.get(), &st) != 0 ? errno : 0;
  if (error == 0 && !S_ISREG(st.st_mode)) {
    Close();
    failure_ = kNotRegular;
    return false;
  }
  if (error == 0) {
    error = mode == Mode::kAppend          ? CutAtEndOfFileMark(fd_.get(), st.st_size)
            : ftruncate(fd_.get(), 0) == 0 ? 0
                                           : errno;
  }
  if (error != 0) {
    Close();
  }
  return NoError(error, failure_);
}

bool OutputFile::OpenDevice(int dir, const std::string& base) {
  // Without blocking, so that a printer that is not ready is waited for where a stop is seen.
  fd_.Reset(openat(dir, base.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd_.valid()) {
    return NoError(errno, failure_);
  }
  written_ = 0;
  stopped_ = false;
  if (IsOwnTerminal(fd_.get())) {
    fd_.Reset();
    failure_ = kOwnTerminal;
    return false;
  }
  return true;
}

bool OutputFile::OpenPipe(const std::vector<std::string>& command) {
  if (fd_.valid() || command.empty()) {
    return false;
  }
  if (faults_.fail_at == FileFaults::Point::kCreate) {
    return NoError(EIO, failure_);
  }
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    return NoError(errno, failure_);
  }
  Descriptor read_end(ends[0]);
  Descriptor write_end(ends[1]);
  pid_t pid = -1;
  const int spawn_error = SpawnReading(command, read_end.get(), pid);
  read_end.Reset();
  // A program that does not read must not hold a write, so that a stop is seen.
  if (spawn_error != 0 || fcntl(write_end.get(), F_SETFL, O_NONBLOCK) != 0) {
    const int error = spawn_error != 0 ? spawn_error : errno;
    write_end.Reset();
    if (spawn_error == 0) {
      child_ = pid;
      stopped_ = true;
      ReapChild();
    }
    return NoError(error, failure_);
  }
  fd_ = std::move(write_end);
  child_ = pid;
  written_ = 0;
  stopped_ = false;
  return true;
}

bool OutputFile::WaitForReader() {
  for (;;) {
    if (should_stop_ && should_stop_()) {
      stopped_ = true;
      return false;
    }
    pollfd ready{fd_.get(), POLLOUT, 0};
    if (poll(&ready, 1, kStopPollMs) > 0) {
      return true;  // room, or an error that the next write reports
    }
  }
}

bool OutputFile::Write(std::string_view bytes) {
  if (!fd_.valid() || stopped_) {
    return false;
  }
  const SigpipeHeld held;
  return NoError(
      WriteUpToLimit(fd_.get(), bytes, faults_, written_, [this] { return WaitForReader(); }),
      failure_);
}

int OutputFile::ReapChild() {
  // After SIGTERM, this long before SIGKILL: a spooler that ignores the one cannot hold the
  // program.
  constexpr int kTermGraceMs = 100;
  constexpr int kTermPollMs = 5;
  int status = 0;
  int since_term_ms = -1;  // -1 until it is sent
  for (;;) {
    const pid_t ended = waitpid(child_, &status, WNOHANG);
    if (ended == child_ || (ended < 0 && errno != EINTR)) {
      break;
    }
    if (ended < 0) {
      continue;
    }
    if (!stopped_ && should_stop_ && should_stop_()) {
      stopped_ = true;
    }
    if (stopped_ && since_term_ms < 0) {
      kill(child_, SIGTERM);
      since_term_ms = 0;
    } else if (since_term_ms >= kTermGraceMs) {
      kill(child_, SIGKILL);
    }
    poll(nullptr, 0, since_term_ms < 0 ? kStopPollMs : kTermPollMs);
    since_term_ms += since_term_ms < 0 ? 0 : kTermPollMs;
  }
  child_ = -1;
  return status;
}

bool OutputFile::Close() {
  if (!fd_.valid()) {
    return false;
  }
  bool ok = true;
  if (stopped_ && child_ < 0) {
    CloseWithoutWaiting(std::move(fd_));
  } else {
    ok = NoError(fd_.Close(), failure_);
  }
  if (child_ > 0) {
    const int status = ReapChild();
    if (!stopped_ && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
      failure_ = "the program did not end with success";
      ok = false;
    }
  }
  return ok && !stopped_;
}

}  // namespace velmorax
