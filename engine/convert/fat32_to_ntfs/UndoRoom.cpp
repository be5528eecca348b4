#include "engine/convert/fat32_to_ntfs/UndoRoom.h"

#include <algorithm>

#include "engine/write/UndoStream.h"

namespace {

// A link's sector count is 32 bits: longer runs are cut into runs of this
// many sectors at most.
const uint64_t kMaxSpanSectors = uint64_t{1} << 30;

std::vector<undo::SectorSpan> Spans(const std::vector<ntfs::ClusterRun>& clusters, uint32_t clusterBytes) {
    const uint64_t units = clusterBytes / undo::kSectorBytes;
    const uint64_t maxClusters = kMaxSpanSectors / units;
    std::vector<undo::SectorSpan> spans;
    for (const ntfs::ClusterRun& run : clusters)
        for (uint64_t done = 0; done < run.count;) {
            const uint64_t n = std::min(maxClusters, run.count - done);
            spans.push_back({(run.lcn + done) * units, static_cast<uint32_t>(n * units)});
            done += n;
        }
    return spans;
}

uint64_t SpanCapacity(const undo::SectorSpan& span) {
    return uint64_t{span.count} * undo::kSectorBytes - undo::kLinkBytes;
}

}  // namespace

uint64_t UndoBoundBytes(const SectorWriteList& writes) {
    const uint64_t freeRecord = undo::RecordBytes(1, undo::kOldIsZeros | undo::kFreeZeros);
    // A packed sector: its 8-byte mask and at most all its words.
    const uint64_t usedSector = undo::RecordBytes(1, 0) + 8;
    uint64_t bytes = undo::kHeaderBytes + undo::kTrailerBytes;
    for (size_t i = 0; i < writes.Size(); ++i) {
        const uint32_t count = writes.RunOf(i).count;
        bytes += writes.IntoFree(i) ? (uint64_t{count} / 2 + 1) * freeRecord : uint64_t{count} * usedSector;
    }
    return bytes;
}

uint64_t AreaCapacity(const std::vector<ntfs::ClusterRun>& clusters, uint32_t clusterBytes) {
    uint64_t bytes = 0;
    for (const undo::SectorSpan& span : Spans(clusters, clusterBytes))
        bytes += SpanCapacity(span);
    return bytes;
}

undo::Area AreaFor(const std::vector<ntfs::ClusterRun>& clusters, uint32_t clusterBytes, uint64_t streamBytes) {
    const uint32_t units = clusterBytes / undo::kSectorBytes;
    undo::Area area;
    area.streamBytes = streamBytes;
    uint64_t have = 0;
    for (undo::SectorSpan span : Spans(clusters, clusterBytes)) {
        if (have >= streamBytes)
            break;
        // Only the clusters the stream reaches.
        const uint64_t need = streamBytes - have + undo::kLinkBytes;
        const uint64_t needClusters = (need + clusterBytes - 1) / clusterBytes;
        if (needClusters < span.count / units)
            span.count = static_cast<uint32_t>(needClusters * units);
        area.runs.push_back(span);
        area.clusters += span.count / units;
        have += SpanCapacity(span);
    }
    return area;
}
