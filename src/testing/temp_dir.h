#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace velmorax::testing {

// A fresh directory removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes bytes to a file of the directory and returns its path.
  std::filesystem::path Write(std::string_view name, std::string_view bytes) const;
  // The bytes of a file of the directory; empty when it does not exist.
  std::string Read(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

// Sets the access and modification times of file; false when that fails.
bool SetModified(const std::filesystem::path& file, std::int64_t seconds, long nanoseconds);

}  // namespace velmorax::testing
