// Feeds arbitrary bytes to the annotation file loader.

#include <cstddef>
#include <cstdint>

#include "annotations/annotation_file_check.h"
#include "check_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return velmorax::fuzz::Verdict(velmorax::CheckAnnotationBytes(velmorax::fuzz::Bytes(data, size)));
}
