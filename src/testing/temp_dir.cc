/*
 * Gives a test a directory of its own under the system's temporary directory and removes it with
 * all it holds at the end; files are written and read as raw bytes.
 */
#include "testing/temp_dir.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

namespace velmorax::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velmorax-XXXXXX").string();
  // mkdtemp replaces the six X in place, so it needs a writable buffer ended by a zero byte.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) {
    throw std::runtime_error("cannot make a temporary directory");
  }
  path_ = buffer.data();
}

TempDir::~TempDir() {
  // A destructor must not throw, so failures of the clean-up go into this and are dropped.
  std::error_code ignored;
  // Tests may leave read-only directories behind; give them back before removing.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::Write(std::string_view name, std::string_view bytes) const {
  std::filesystem::path file = path_ / name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file;
}

std::string TempDir::Read(std::string_view name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool SetModified(const std::filesystem::path& file, std::int64_t seconds, long nanoseconds) {
  const timespec time{static_cast<std::time_t>(seconds), nanoseconds};
  // The access time comes first and the modification time second; both are set to the same value.
  const timespec times[2] = {time, time};
  return utimensat(AT_FDCWD, file.c_str(), times, 0) == 0;
}

}  // namespace velmorax::testing
