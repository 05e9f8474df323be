/*
 * libFuzzer's entry point, handing each input to the scene-run target.
 */
#include "fuzz/fuzz_targets_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::RunFuzzInput(fuzz::SceneRunInput, data, size);
}
