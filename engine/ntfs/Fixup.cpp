#include "engine/ntfs/Fixup.h"

#include "engine/ntfs/Layout.h"

using namespace ntfs;

bool ApplyFixups(uint8_t* buffer, uint32_t size, uint32_t usaOffsetField, uint32_t stride) {
    if (stride < 2 || size < usaOffsetField + 2)
        return false;
    const uint64_t usaOffset = Le16(buffer + usaOffsetField);
    const uint64_t pieces = size / stride;
    ByteView view(buffer, size);
    if (!view.Fits(usaOffset, 2 * (pieces + 1)))
        return false;
    const uint16_t usn = Le16(buffer + usaOffset);
    for (uint64_t i = 0; i < pieces; ++i) {
        uint8_t* lastWord = buffer + (i + 1) * stride - 2;
        if (Le16(lastWord) != usn)
            return false;
    }
    for (uint64_t i = 0; i < pieces; ++i)
        PutLe16(buffer + (i + 1) * stride - 2, Le16(buffer + usaOffset + 2 * (i + 1)));
    return true;
}

void ProtectWithFixups(uint8_t* buffer, uint32_t size, uint32_t usaOffset, uint32_t stride, uint16_t usn) {
    const uint32_t pieces = size / stride;
    PutLe16(buffer + usaOffset, usn);
    for (uint32_t i = 0; i < pieces; ++i) {
        uint8_t* lastWord = buffer + (i + 1) * stride - 2;
        PutLe16(buffer + usaOffset + 2 * (i + 1), Le16(lastWord));
        PutLe16(lastWord, usn);
    }
}
