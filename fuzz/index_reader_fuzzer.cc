// Feeds an index and a document made of arbitrary bytes to line access and the line scans.

#include <cstddef>
#include <cstdint>

#include "check_target.h"
#include "document/line_access_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return velmorax::fuzz::Verdict(
      velmorax::CheckLineAccess(velmorax::IndexCaseOf(velmorax::fuzz::Bytes(data, size))));
}
