#include "tests/fuzz/FatFuzzEntry.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "cli/TreeCommand.h"
#include "common/SimpleException.h"
#include "common/TextConv.h"
#include "engine/fat32/ClusterBitmap.h"
#include "engine/fat32/FatVolumeReader.h"
#include "tests/fuzz/FatToNtfsCheck.h"
#include "tests/fuzz/FuzzEntry.h"
#include "tests/fuzz/MemoryVolume.h"

namespace {

void FaultIf(bool fault, const char* what) {
    if (!fault)
        return;
    std::fprintf(stderr, "FAULT: %s\n", what);
    std::abort();
}

// What the reader promises of a tree it hands out.
void CheckTree(const FatVolume& volume) {
    const FatBootRecord& boot = volume.boot;
    const uint64_t last = uint64_t{boot.clusterCount} + 1;
    ClusterBitmap held(last + 1);
    for (uint32_t index = 0; index < volume.tree.ItemCount(); ++index) {
        const FatItem& item = volume.tree.Item(index);
        uint64_t clusters = 0;
        for (uint32_t r = 0; r < item.runCount; ++r) {
            const FatRun run = volume.tree.Runs(index)[r];
            FaultIf(run.clusterCount == 0 || run.firstCluster < 2 ||
                        uint64_t{run.firstCluster} + run.clusterCount - 1 > last,
                    "a run outside the volume's clusters");
            for (uint64_t cluster = run.firstCluster; cluster < uint64_t{run.firstCluster} + run.clusterCount; ++cluster) {
                FaultIf(held.Test(cluster), "a cluster in two runs");
                FaultIf(!volume.inUse.Test(cluster), "a run over a cluster the FAT marks free");
                held.Set(cluster);
            }
            clusters += run.clusterCount;
        }
        if (!item.IsDirectory())
            FaultIf(clusters != (uint64_t{item.size} + boot.clusterBytes - 1) / boot.clusterBytes,
                    "a file's runs that do not hold its size");
        else
            FaultIf(clusters == 0, "a folder without a cluster");
        FaultIf(index != FatTree::kRoot && item.parent >= index, "a parent after its child");
    }
    FaultIf(volume.freeClusters + volume.inUse.CountSet(2, last) != boot.clusterCount,
            "free and used clusters that do not add up");
}

FILE* NullOutput() {
    static FILE* out = std::fopen("/dev/null", "w");
    return out;
}

}  // namespace

std::string ReadAndCheckFat(MemoryVolume& device) {
    const bool wasAllowed = device.writesAllowed;
    device.writesAllowed = false;  // a write now aborts
    std::string refusal;
    try {
        const std::unique_ptr<FatVolume> volume = ReadFatVolume(&device);
        CheckTree(*volume);
        DescribeAndPlanAsNtfs(*volume, device.Sectors());
        PrintFatTree(volume->tree, NullOutput(), TreeStyle::kEscaped);
        refusal = WideToAnsi(FatStateRefusal(*volume));
    } catch (const SimpleException& error) {
        refusal = WideToAnsi(error.message);
    }
    device.writesAllowed = wasAllowed;
    return refusal;
}

std::string RunFatFuzzInput(const uint8_t* data, size_t size) {
    std::unique_ptr<MemoryVolume> device = LayOutFuzzInput(data, size);
    return ReadAndCheckFat(*device);
}
