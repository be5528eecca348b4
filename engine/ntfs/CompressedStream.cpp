#include "engine/ntfs/CompressedStream.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/ntfs/AttrBase.h"
#include "engine/ntfs/Lznt1.h"

namespace ntfs {

bool IsCompressedStream(const CAttrNonResident& data) {
    return (data.View().U16(kAttrFlags) & kAttrFlagCompressionMask) != 0;
}

uint32_t CompressionUnitClusters(const CAttrNonResident& data) {
    if (data.View().U8(kAttrCompressionUnit) != kCompressionUnitExponent)
        return 0;
    return 1u << kCompressionUnitExponent;
}

UnitLayout DescribeUnit(const std::vector<tagDataRun_Entry>& runs, uint64_t firstVcn, uint32_t unitClusters) {
    UnitLayout layout{UnitKind::kZeros, 0, {}};
    bool sparseSeen = false;
    uint64_t vcn = firstVcn;
    uint64_t end;
    if (!AddU64(firstVcn, unitClusters, &end))
        end = ~uint64_t{0};
    // The last run that starts at or before the unit's first VCN.
    auto it = std::upper_bound(runs.begin(), runs.end(), firstVcn,
                               [](uint64_t v, const tagDataRun_Entry& run) { return v < run.vcnFirst; });
    if (it != runs.begin())
        --it;
    for (; it != runs.end() && vcn < end; ++it) {
        if (it->vcnLast < vcn)
            continue;
        if (it->vcnFirst > vcn)
            break;  // a gap: the runs do not go on from here
        const uint64_t inRun = it->vcnLast - vcn + 1;
        const uint64_t take = std::min<uint64_t>(inRun, end - vcn);
        if (it->runLcn == kSparseLcn) {
            sparseSeen = true;
        } else if (sparseSeen) {
            return {UnitKind::kDamaged, 0, {}};
        } else {
            const uint64_t lcn = static_cast<uint64_t>(it->runLcn) + (vcn - it->vcnFirst);
            layout.extents.push_back({static_cast<int64_t>(lcn), take});
            layout.storedClusters += take;
        }
        vcn += take;
    }
    if (layout.storedClusters == 0)
        layout.kind = UnitKind::kZeros;
    else
        layout.kind = sparseSeen ? UnitKind::kCompressed : UnitKind::kRaw;
    return layout;
}

CompressedStreamReader::CompressedStreamReader(CAttrNonResident& data, uint32_t unitClusters, ClusterReader reader)
    : data_(data), unitClusters_(unitClusters), reader_(std::move(reader)),
      unitBytes_(static_cast<uint64_t>(unitClusters) * data.clusterSize),
      stored_(new uint8_t[static_cast<size_t>(unitBytes_)]) {
    for (const CSList<tagDataRun_Entry>::Node* node = data.runs.head; node; node = node->next)
        runs_.push_back(*node->item);
    std::stable_sort(runs_.begin(), runs_.end(), [](const tagDataRun_Entry& a, const tagDataRun_Entry& b) {
        return a.vcnFirst < b.vcnFirst;
    });
}

UnitLayout CompressedStreamReader::Layout(uint64_t unit) const {
    uint64_t firstVcn;
    if (!MulU64(unit, unitClusters_, &firstVcn))
        return UnitLayout{UnitKind::kDamaged, 0, {}};
    return DescribeUnit(runs_, firstVcn, unitClusters_);
}

CompressedStreamReader::Result CompressedStreamReader::ReadUnit(uint64_t unit, uint8_t* out) {
    const size_t bytes = static_cast<size_t>(unitBytes_);
    const UnitLayout layout = Layout(unit);
    if (layout.kind == UnitKind::kDamaged)
        return kDamaged;
    std::memset(out, 0, bytes);
    if (layout.kind == UnitKind::kZeros)
        return kRead;
    // Raw units are read straight into out; compressed ones into stored_.
    uint8_t* target = layout.kind == UnitKind::kRaw ? out : stored_.get();
    bool readOk = true;
    uint8_t* at = target;
    for (const UnitExtent& extent : layout.extents) {
        const bool read = reader_ ? reader_(extent.lcn, extent.clusters, at)
                                  : data_.ReadClustersByLcn(extent.lcn, extent.clusters, at);
        if (!read) {
            std::memset(at, 0, static_cast<size_t>(extent.clusters * data_.clusterSize));
            readOk = false;
        }
        at += extent.clusters * data_.clusterSize;
    }
    if (!readOk)
        return kReadFailed;
    if (layout.kind == UnitKind::kCompressed &&
        !DecompressLznt1(stored_.get(), static_cast<size_t>(layout.storedClusters * data_.clusterSize), out, bytes))
        return kDamaged;
    return kRead;
}

}  // namespace ntfs
