#include "document/standard_input.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "document/companion_store.h"
#include "document/index_record.h"
#include "platform/descriptor.h"
#include "platform/files.h"
#include "platform/work_control.h"

namespace velmorax {
namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;
// A wait for input lasts this long at most, so that a key stops an idle pipe's copy at once
// even though the terminal looks at its keyboard only on some of the tests.
constexpr int kInputWaitMs = 2;

struct CopyDirectory {
  std::string path;
  bool store = false;  // the per-user cache, which must be made and trusted first
};

// The per-user cache, else the temporary directory.
std::vector<CopyDirectory> CopyDirectories() {
  std::vector<CopyDirectory> directories;
  if (std::string cache = StoreDirectory(StorePlace::kCache); !cache.empty()) {
    directories.push_back({std::move(cache), true});
  }
  const char* temporary = std::getenv("TMPDIR");
  directories.push_back({temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp"});
  return directories;
}

// Followed by the reader's process number, so that the next reader can take away a copy whose
// reader was killed outright.
constexpr std::string_view kCopyPrefix = "standard-input-";

std::string CreateFailure(const std::string& directory, int error) {
  return "could not create a file in " + directory + ": " + std::strerror(error);
}

// A new file, readable by this user only, in the first directory that takes one; -1 with why
// the last one did not when none does.
int CreateCopy(std::string& path, std::string& failure) {
  for (const auto& [directory, store] : CopyDirectories()) {
    std::string name =
        directory + "/" + std::string(kCopyPrefix) + std::to_string(getpid()) + "-XXXXXX";
    if (store && !MakeStoreDirectory(name)) {
      failure = CreateFailure(directory, errno);
      continue;
    }
    if (const Descriptor folder(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        folder.valid()) {
      RemoveFilesOfGoneProcesses(folder.get(), kCopyPrefix);
    }
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) {
      path = std::move(name);
      return fd;
    }
    failure = CreateFailure(directory, errno);
  }
  return -1;
}

std::string ReadFailure() {
  return std::string("could not read standard input: ") + std::strerror(errno);
}

// Moves what input gives into output until its end or until work stops.
CopyEnd Pour(WorkControl& work, int input, int output, const std::string& output_name) {
  const std::unique_ptr<char[]> block(new char[kBlockSize]);
  std::int64_t total = 0;
  for (;;) {
    pollfd waiting{input, POLLIN, 0};
    const int ready = poll(&waiting, 1, kInputWaitMs);
    if (ready < 0 && errno != EINTR) {
      return {false, ReadFailure()};
    }
    if (ready > 0) {
      const ssize_t n = read(input, block.get(), kBlockSize);
      if (n == 0) {
        return {};
      }
      if (n < 0 && errno != EINTR && errno != EAGAIN) {
        return {false, ReadFailure()};
      }
      total += std::max<ssize_t>(n, 0);
      if (total > kMaxDocumentSize) {
        return {true, ""};
      }
      if (n > 0 && !WriteAll(output, {block.get(), static_cast<std::size_t>(n)})) {
        return {false,
                "could not copy standard input to " + output_name + ": " + std::strerror(errno)};
      }
    }
    if (work.ShouldStop()) {
      return {};
    }
  }
}

}  // namespace

StandardInputCopy::~StandardInputCopy() {
  if (!path_.empty()) {
    unlink(path_.c_str());
  }
}

bool KnownTooLarge(int input) {
  struct stat st {};
  if (fstat(input, &st) != 0 || !S_ISREG(st.st_mode)) {
    return false;
  }
  return st.st_size - std::max<off_t>(lseek(input, 0, SEEK_CUR), 0) > kMaxDocumentSize;
}

bool StandardInputCopy::Create(std::string& failure) {
  fd_.Reset(CreateCopy(path_, failure));
  if (!fd_.valid()) {
    return false;
  }
  removal_.emplace(path_);
  return true;
}

CopyEnd StandardInputCopy::CopyFrom(int input, WorkControl& work) {
  return Pour(work, input, fd_.get(), path_);
}

}  // namespace velmorax
