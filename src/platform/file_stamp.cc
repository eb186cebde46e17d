/*
 * Reads a file's modification time through a descriptor, so that the date checked and the stamp
 * returned come from one fstat.
 */
#include "platform/file_stamp.h"

#include <fcntl.h>

#include <ctime>

#include "platform/descriptor.h"

namespace velmorax {

std::optional<FileStamp> ReadFileStamp(const std::string& name) {
  const Descriptor file(open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat status {};
  std::tm utc{};
  // gmtime_r gives null for a time whose year overflows tm_year.
  if (!file.valid() || fstat(file.get(), &status) != 0 ||
      gmtime_r(&status.st_mtim.tv_sec, &utc) == nullptr) {
    return std::nullopt;
  }
  const int year = utc.tm_year + 1900;
  if (year <= 1900 || year >= 2199) {
    return std::nullopt;
  }
  return StampOf(status);
}

}  // namespace velmorax
