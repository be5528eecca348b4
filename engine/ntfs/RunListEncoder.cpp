#include "engine/ntfs/RunListEncoder.h"

namespace {

uint32_t UnsignedBytes(uint64_t value) {
    // Readers take the length as signed: a set top bit needs another byte.
    uint32_t bytes = 1;
    while (bytes < 8 && (value >> (8 * bytes - 1)) != 0)
        ++bytes;
    return bytes;
}

uint32_t SignedBytes(int64_t value) {
    uint32_t bytes = 1;
    while (bytes < 8) {
        const int64_t low = -(int64_t{1} << (8 * bytes - 1));
        const int64_t high = (int64_t{1} << (8 * bytes - 1)) - 1;
        if (value >= low && value <= high)
            break;
        ++bytes;
    }
    return bytes;
}

void PutBytes(std::vector<uint8_t>& out, uint64_t value, uint32_t bytes) {
    for (uint32_t i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

uint32_t EncodedRunSize(const EncodeRun& run, uint64_t previousLcn) {
    const uint32_t lengthBytes = UnsignedBytes(run.count);
    const uint32_t offsetBytes =
        run.sparse ? 0 : SignedBytes(static_cast<int64_t>(run.lcn) - static_cast<int64_t>(previousLcn));
    return 1 + lengthBytes + offsetBytes;
}

std::vector<uint8_t> EncodeRunList(const std::vector<EncodeRun>& runs) {
    std::vector<uint8_t> out;
    uint64_t previousLcn = 0;
    for (const EncodeRun& run : runs) {
        const uint32_t lengthBytes = UnsignedBytes(run.count);
        const int64_t delta = static_cast<int64_t>(run.lcn) - static_cast<int64_t>(previousLcn);
        const uint32_t offsetBytes = run.sparse ? 0 : SignedBytes(delta);
        out.push_back(static_cast<uint8_t>(offsetBytes << 4 | lengthBytes));
        PutBytes(out, run.count, lengthBytes);
        if (!run.sparse) {
            PutBytes(out, static_cast<uint64_t>(delta), offsetBytes);
            previousLcn = run.lcn;
        }
    }
    out.push_back(0);
    return out;
}

std::vector<EncodeRun> RunsOf(const std::vector<ntfs::ClusterRun>& runs) {
    std::vector<EncodeRun> out;
    out.reserve(runs.size());
    for (const ntfs::ClusterRun& run : runs)
        out.push_back({run.lcn, run.count, false});
    return out;
}
