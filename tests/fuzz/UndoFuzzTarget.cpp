// The libFuzzer target of the undo reader (clang only): every input goes
// through RunUndoFuzzInput.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/FuzzEntry.h"
#include "tests/fuzz/UndoFuzzEntry.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QuietFuzzLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RunUndoFuzzInput(data, size);
    return 0;
}
