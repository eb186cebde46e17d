// Feeds arbitrary terminal input, in bursts with pauses, to the key decoder.

#include <cstddef>
#include <cstdint>

#include "check_target.h"
#include "platform/key_decoder_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return velmorax::fuzz::Verdict(velmorax::CheckKeyDecoding(velmorax::fuzz::Bytes(data, size)));
}
