// Feeds arbitrary text to the number conversion and to the two number questions typed.

#include <cstddef>
#include <cstdint>

#include "check_target.h"
#include "ui/prompts_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return velmorax::fuzz::Verdict(velmorax::CheckNumberAnswers(velmorax::fuzz::Bytes(data, size)));
}
