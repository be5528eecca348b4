// The libFuzzer target (clang only): every input goes through RunFuzzInput.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/FuzzEntry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QuietFuzzLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RunFuzzInput(data, size);
    return 0;
}
