#pragma once
// NTFS compressed data. The stream is cut into compression units of
// 2^exponent clusters (the exponent sits in the non-resident header; NTFS
// only writes 4, 16 clusters). The runs alone tell how each unit is stored:
// every cluster on disk (stored raw: compression did not save a cluster),
// some clusters on disk followed by sparse ones (an LZNT1 stream in the
// clusters on disk, the unit's bytes once decompressed), or no cluster at all
// (zeros).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/ntfs/DataRun.h"

class CAttrNonResident;

namespace ntfs {

const uint8_t kCompressionUnitExponent = 4;

// Whether the attribute's flags say its data is stored compressed.
bool IsCompressedStream(const CAttrNonResident& data);

// Clusters per compression unit; 0 when the exponent in the header is not
// the one NTFS writes (a damaged header).
uint32_t CompressionUnitClusters(const CAttrNonResident& data);

struct UnitExtent {
    int64_t lcn;
    uint64_t clusters;
};

enum class UnitKind { kRaw, kCompressed, kZeros, kDamaged };

struct UnitLayout {
    UnitKind kind;
    uint64_t storedClusters;          // clusters on disk, in extents
    std::vector<UnitExtent> extents;  // in VCN order
};

// How the unit of unitClusters clusters from firstVcn is stored, from runs
// sorted by VCN. Where the runs end before the unit does (a short last unit),
// the rest of the unit is not stored and reads as zeros. A cluster on disk
// after a sparse one is damage.
UnitLayout DescribeUnit(const std::vector<tagDataRun_Entry>& runs, uint64_t firstVcn, uint32_t unitClusters);

// Reads a compressed stream a unit at a time, as NTFS reads it.
class CompressedStreamReader {
public:
    enum Result { kRead, kReadFailed, kDamaged };

    // Reads count clusters from lcn into out; false when they cannot be read.
    typedef std::function<bool(int64_t lcn, uint64_t count, uint8_t* out)> ClusterReader;

    // unitClusters: CompressionUnitClusters(data), not 0. Without a reader
    // the clusters are read through the attribute's volume.
    CompressedStreamReader(CAttrNonResident& data, uint32_t unitClusters, ClusterReader reader = ClusterReader());

    uint64_t UnitBytes() const { return unitBytes_; }
    // The bytes of unit number `unit` into out (UnitBytes() bytes). A failed
    // read (logged) leaves zeros where the unit's clusters could not be read.
    Result ReadUnit(uint64_t unit, uint8_t* out);
    // How the unit is stored (kDamaged for a unit number past 2^64 clusters).
    UnitLayout Layout(uint64_t unit) const;

private:
    CAttrNonResident& data_;
    uint32_t unitClusters_;
    ClusterReader reader_;
    uint64_t unitBytes_;
    std::vector<tagDataRun_Entry> runs_;
    std::unique_ptr<uint8_t[]> stored_;  // a compressed unit's clusters on disk
};

}  // namespace ntfs
