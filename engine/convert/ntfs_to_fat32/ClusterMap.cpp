#include "engine/convert/ntfs_to_fat32/ClusterMap.h"

#include <limits>

namespace {

bool Scales(uint64_t value, uint32_t ratio) {
    return value <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) / ratio;
}

}  // namespace

ClusterMap::ClusterMap(uint32_t firstDataSector, uint32_t sectorsPerCluster, uint32_t clustersPerNtfsCluster)
    : slotsBeforeData_(sectorsPerCluster ? firstDataSector / sectorsPerCluster : 0),
      sectorsPerCluster_(sectorsPerCluster),
      ratio_(clustersPerNtfsCluster ? clustersPerNtfsCluster : 1) {}

int64_t ClusterMap::NtfsCluster(int64_t fatNumber) const {
    const int64_t slot = Slot(fatNumber);
    // Rounded down also below slot 0, which no cluster of the volume reaches.
    return slot >= 0 ? slot / ratio_ : -((-slot + ratio_ - 1) / ratio_);
}

bool ClusterMap::RunsToSlots(RunArray& runs) const {
    if (ratio_ == 1)
        return true;
    for (const tagDataRun_Entry& run : runs) {
        if ((run.runLcn != kSparseLcn && (run.runLcn < 0 || !Scales(static_cast<uint64_t>(run.runLcn), ratio_))) ||
            !Scales(run.runLength, ratio_) || !Scales(run.vcnFirst, ratio_) || run.vcnLast == ~uint64_t{0} ||
            !Scales(run.vcnLast + 1, ratio_))
            return false;
    }
    for (tagDataRun_Entry& run : runs) {
        if (run.runLcn != kSparseLcn)
            run.runLcn *= ratio_;
        run.runLength *= ratio_;
        run.vcnFirst *= ratio_;
        run.vcnLast = (run.vcnLast + 1) * ratio_ - 1;
    }
    return true;
}
