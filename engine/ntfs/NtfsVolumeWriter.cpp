#include "engine/ntfs/NtfsVolumeWriter.h"

#include <algorithm>
#include <cstring>

#include "engine/ntfs/Layout.h"

using namespace ntfs;

namespace {

const uint64_t kChunkBytes = 1024 * 1024;
const uint32_t kSinkSector = 512;

struct Piece {
    const PlannedStream* stream;
    uint64_t streamOffset;  // bytes into the stream
    ClusterRun run;
};

void WritePiece(const NtfsVolumePlan& plan, const Piece& piece, INtfsSectorSink& sink) {
    const uint64_t clusterBytes = plan.geometry.bytesPerCluster;
    std::vector<uint8_t> chunk;
    const uint64_t total = piece.run.count * clusterBytes;
    for (uint64_t done = 0; done < total;) {
        const uint64_t length = std::min(kChunkBytes, total - done);
        chunk.assign(length, piece.stream->fill);
        const uint64_t from = piece.streamOffset + done;
        const bool records = piece.stream == &plan.streams[plan.mftStream];
        const uint64_t have = records ? plan.mft.TotalBytes() : piece.stream->bytes.size();
        if (from < have && records)
            plan.mft.CopyOut(from, chunk.data(), std::min(length, have - from));
        else if (from < have)
            std::memcpy(chunk.data(), piece.stream->bytes.data() + from, std::min(length, have - from));
        sink.WriteSectors((piece.run.lcn * clusterBytes + done) / kSinkSector, chunk.data(), chunk.size());
        done += length;
    }
}

std::vector<Piece> PiecesOf(const PlannedStream& stream, uint64_t clusterBytes) {
    std::vector<Piece> pieces;
    uint64_t offset = 0;
    for (const ClusterRun& run : stream.runs) {
        pieces.push_back({&stream, offset, run});
        offset += run.count * clusterBytes;
    }
    return pieces;
}

}  // namespace

void WriteNtfsVolume(const NtfsVolumePlan& plan, INtfsSectorSink& sink) {
    const uint64_t clusterBytes = plan.geometry.bytesPerCluster;
    std::vector<Piece> pieces;
    for (size_t i = 0; i < plan.streams.size(); ++i)
        if (i != plan.bootStream)
            for (const Piece& piece : PiecesOf(plan.streams[i], clusterBytes))
                pieces.push_back(piece);
    std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.run.lcn < b.run.lcn; });
    for (const Piece& piece : pieces)
        WritePiece(plan, piece, sink);
    const uint64_t lastSector = plan.geometry.totalSectors - 1;
    sink.WriteSectors(lastSector * plan.geometry.bytesPerSector / kSinkSector, plan.bootSector.data(),
                      plan.bootSector.size());
    for (const Piece& piece : PiecesOf(plan.streams[plan.bootStream], clusterBytes))
        WritePiece(plan, piece, sink);
}
