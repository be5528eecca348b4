// The libFuzzer target of the FAT32 reader (clang only).
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/FatFuzzEntry.h"
#include "tests/fuzz/FuzzEntry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QuietFuzzLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RunFatFuzzInput(data, size);
    return 0;
}
