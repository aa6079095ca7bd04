// The libFuzzer entry of one target, chosen by PELLWORTH_FUZZ_TARGET at compile time.
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return pellworth::fuzz::PELLWORTH_FUZZ_TARGET(data, size);
}
