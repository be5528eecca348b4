#include <algorithm>

#include "engine/ntfs/FileNameValue.h"
#include "engine/ntfs/RecordBuilder.h"
#include "engine/ntfs/RunListEncoder.h"
#include "engine/ntfs/VolumePlanner.h"
#include "engine/ntfs/WriteLayout.h"

using namespace ntfs;

namespace {

const uint32_t kDirectoryRunBudget = 48;  // run list bytes kept free for $INDEX_ALLOCATION and $BITMAP
// A larger $I30 bitmap (a folder of more than 2048 index blocks) goes to
// clusters of its own, leaving the record's room to the index root.
const uint32_t kMaxResidentIndexBitmap = 256;

}  // namespace

void BuildDirectoryRecord(PlannerState& state, uint64_t record, uint16_t flags, const std::vector<uint8_t>& stdInfo,
                          const std::vector<std::vector<uint8_t>>& fileNames, std::vector<DirEntry> entries,
                          const wchar_t* what) {
    const std::vector<uint16_t>& upcase = state.upcase;
    std::sort(entries.begin(), entries.end(), [&upcase](const DirEntry& a, const DirEntry& b) {
        return CompareFileNames(a.name, b.name, upcase) < 0;
    });
    std::vector<std::vector<uint8_t>> sorted;
    sorted.reserve(entries.size());
    for (DirEntry& entry : entries)
        sorted.push_back(std::move(entry.entry));
    entries.clear();

    uint64_t used = RecordBuilder::FirstAttributeOffset(state.recordSize) + 8 +
                    RecordBuilder::ResidentSize(0, stdInfo.size()) + RecordBuilder::ResidentSize(4, 0);
    for (const std::vector<uint8_t>& name : fileNames)
        used += RecordBuilder::ResidentSize(0, name.size());
    const uint32_t small = used < state.recordSize ? static_cast<uint32_t>(state.recordSize - used) : 0;
    const IndexShape shape = state.DirectoryShape();
    const uint32_t blocksPerCluster = state.clusterBytes > shape.blockSize ? state.clusterBytes / shape.blockSize : 1;
    auto bitmapBytes = [&](size_t blocks) -> uint32_t {
        const uint64_t slots = (blocks + blocksPerCluster - 1) / blocksPerCluster * blocksPerCluster;
        return static_cast<uint32_t>(BitmapBytes(slots));
    };
    auto large = [&](size_t blocks) -> uint32_t {
        const uint32_t bitmap = bitmapBytes(blocks);
        const uint64_t extra = RecordBuilder::NonResidentSize(4, kDirectoryRunBudget) +
                               (bitmap <= kMaxResidentIndexBitmap ? RecordBuilder::ResidentSize(4, bitmap)
                                                                  : RecordBuilder::NonResidentSize(4, kDirectoryRunBudget));
        return small > extra ? static_cast<uint32_t>(small - extra) : 0;
    };
    BuiltIndex index;
    if (!BuildIndex(shape, sorted, small, large, &index))
        Refuse(std::wstring(L"The index of a ") + what + L" does not fit its record.");
    std::vector<std::vector<uint8_t>>().swap(sorted);  // the blocks hold every entry now

    RecordBuilder builder(state.recordSize, record, SequenceOf(record), flags);
    builder.SetLinkCount(static_cast<uint16_t>(fileNames.size()));
    bool fits = builder.AddResident(kTypeStandardInformation, u"", stdInfo.data(), stdInfo.size());
    for (const std::vector<uint8_t>& name : fileNames)
        fits = fits && builder.AddResident(kTypeFileName, u"", name.data(), name.size(), true);
    fits = fits && builder.AddResident(kTypeIndexRoot, u"$I30", index.rootValue.data(), index.rootValue.size());
    if (index.large()) {
        const uint64_t usedBlocks = index.blocks.size();
        const uint64_t clusters = state.ClustersFor(usedBlocks * shape.blockSize);
        const uint64_t slots = clusters * state.clusterBytes / shape.blockSize;
        for (uint64_t b = usedBlocks; b < slots; ++b)
            index.blocks.push_back(EmptyIndexBlock(shape, b));
        ProtectIndexBlocks(index);
        std::vector<uint8_t> stream;
        stream.reserve(slots * shape.blockSize);
        // Each block freed once in the stream: a large folder's index is
        // held once, not twice.
        for (std::vector<uint8_t>& block : index.blocks) {
            stream.insert(stream.end(), block.begin(), block.end());
            std::vector<uint8_t>().swap(block);
        }
        index.blocks.clear();
        const uint64_t bytes = clusters * state.clusterBytes;
        PlannedStream& placed = state.PlaceStream(L"index", std::move(stream), bytes, 0);
        const std::vector<uint8_t> runList = EncodeRunList(RunsOf(placed.runs));
        if (runList.size() > kDirectoryRunBudget)
            Refuse(L"The free space is too fragmented for a folder's index.");
        fits = fits && builder.AddNonResident(kTypeIndexAllocation, u"$I30", 0, clusters - 1, runList, bytes, bytes,
                                              bytes);
        std::vector<uint8_t> bitmap(bitmapBytes(usedBlocks), 0);
        for (uint64_t b = 0; b < usedBlocks; ++b)
            bitmap[b / 8] = static_cast<uint8_t>(bitmap[b / 8] | (1u << (b % 8)));
        if (bitmap.size() <= kMaxResidentIndexBitmap) {
            fits = fits && builder.AddResident(kTypeBitmap, u"$I30", bitmap.data(), bitmap.size());
        } else {
            const uint64_t bitmapSize = bitmap.size();
            const PlannedStream& bits = state.PlaceStream(L"index bitmap", std::move(bitmap), bitmapSize, 0);
            const std::vector<uint8_t> bitmapRuns = EncodeRunList(RunsOf(bits.runs));
            if (bitmapRuns.size() > kDirectoryRunBudget)
                Refuse(L"The free space is too fragmented for a folder's index.");
            const uint64_t bitmapClusters = state.ClustersFor(bitmapSize);
            fits = fits && builder.AddNonResident(kTypeBitmap, u"$I30", 0, bitmapClusters - 1, bitmapRuns,
                                                  bitmapClusters * state.clusterBytes, bitmapSize, bitmapSize);
        }
    }
    if (!fits)
        Refuse(std::wstring(L"The index of a ") + what + L" does not fit its record.");
    state.StoreRecord(record, builder.Finish());
}
