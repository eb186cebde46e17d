#include "platform/files.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace velmorax {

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
  if (fd_ < 0 || faults_.fail_at == FileFaults::Point::kWrite) {
    return false;
  }
  if (faults_.byte_limit >= 0 &&
      written_ + static_cast<std::int64_t>(bytes.size()) > faults_.byte_limit) {
    bytes = bytes.substr(0, static_cast<std::size_t>(faults_.byte_limit - written_));
    if (!bytes.empty() && write(fd_, bytes.data(), bytes.size()) > 0) {
      written_ = faults_.byte_limit;
    }
    return false;
  }
  while (!bytes.empty()) {
    ssize_t n = write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    written_ += n;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool AtomicFile::Commit() {
  if (fd_ < 0) {
    return false;
  }
  bool ok =
      faults_.fail_at != FileFaults::Point::kSync && (flush_ == Flush::kToCache || fsync(fd_) == 0);
  ok = close(fd_) == 0 && ok;
  fd_ = -1;
  // Renaming over an existing file makes some file systems write the new data out first, the
  // very wait kToCache is for, so the old file steps aside and is put back if the rename fails.
  std::string old_copy = temporary_ + ".old";
  bool stepped_aside =
      ok && flush_ == Flush::kToCache && rename(target_.c_str(), old_copy.c_str()) == 0;
  ok = ok && faults_.fail_at != FileFaults::Point::kRename &&
       rename(temporary_.c_str(), target_.c_str()) == 0;
  if (stepped_aside) {
    if (ok) {
      unlink(old_copy.c_str());
    } else {
      rename(old_copy.c_str(), target_.c_str());
    }
  }
  if (!ok) {
    Abandon();
    return false;
  }
  temporary_.clear();
  return true;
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

}  // namespace velmorax
