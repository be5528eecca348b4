#include "engine/fat32/NameCase.h"

void UpperCaseNameBytes(uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (bytes[i] >= 'a' && bytes[i] <= 'z')
            bytes[i] = static_cast<uint8_t>(bytes[i] - 'a' + 'A');
}
