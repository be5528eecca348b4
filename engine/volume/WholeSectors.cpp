#include "engine/volume/WholeSectors.h"

#include <cstring>
#include <new>

#include "engine/volume/TransferBuffer.h"

namespace {

const uint32_t kSectorBytes = 512;

}  // namespace

bool TransferWholeSectors(uint32_t logicalBytes, TransferDirection direction, void* buffer, uint64_t firstSector,
                          uint32_t count, const RawSectorTransfer& rawTransfer) {
    const uint64_t ratio = logicalBytes > kSectorBytes ? logicalBytes / kSectorBytes : 1;
    if (ratio == 1 || (firstSector % ratio == 0 && count % ratio == 0))
        return rawTransfer(direction, buffer, firstSector, count);
    const uint64_t first = firstSector / ratio * ratio;
    if (firstSector > UINT64_MAX - count - ratio)
        return false;
    const uint64_t end = (firstSector + count + ratio - 1) / ratio * ratio;
    const uint64_t touched = end - first;
    const size_t offset = static_cast<size_t>(firstSector - first) * kSectorBytes;
    const size_t bytes = static_cast<size_t>(count) * kSectorBytes;
    try {
        TransferBuffer whole(static_cast<size_t>(touched) * kSectorBytes);
        if (!rawTransfer(TransferDirection::kRead, whole.data(), first, touched))
            return false;
        if (direction == TransferDirection::kRead) {
            std::memcpy(buffer, whole.data() + offset, bytes);
            return true;
        }
        std::memcpy(whole.data() + offset, buffer, bytes);
        return rawTransfer(direction, whole.data(), first, touched);
    } catch (const std::bad_alloc&) {
        return false;
    }
}
