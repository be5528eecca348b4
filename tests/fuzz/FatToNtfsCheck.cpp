#include "tests/fuzz/FatToNtfsCheck.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/SimpleException.h"
#include "common/TextConv.h"
#include "engine/convert/fat32_to_ntfs/DescribeVolume.h"
#include "engine/convert/fat32_to_ntfs/NtfsClusterSize.h"
#include "engine/fat32/FatVolumeReader.h"
#include "engine/ntfs/NtfsVolumeWriter.h"

using ntfs::ClusterRun;
using ntfs::WriteItem;

namespace {

void FaultIf(bool fault, const char* what, const std::string& detail = "") {
    if (!fault)
        return;
    std::fprintf(stderr, "FAULT: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
    std::abort();
}

bool Inside(const std::vector<ClusterRun>& runs, const ClusterRun& run) {
    for (const ClusterRun& outer : runs)
        if (run.lcn >= outer.lcn && run.lcn + run.count <= outer.lcn + outer.count)
            return true;
    return false;
}

bool Meets(const std::vector<ClusterRun>& runs, const ClusterRun& run) {
    for (const ClusterRun& other : runs)
        if (run.lcn < other.lcn + other.count && other.lcn < run.lcn + run.count)
            return true;
    return false;
}

void CheckSorted(const std::vector<ClusterRun>& runs, uint64_t first, uint64_t end, const char* what) {
    uint64_t next = first;
    for (const ClusterRun& run : runs) {
        FaultIf(run.count == 0 || run.lcn < next || run.lcn + run.count > end, what);
        next = run.lcn + run.count + 1;  // merged: the next run leaves a gap
    }
}

// Every file's runs cover exactly its size and meet no in-use cluster;
// returns whether one reaches past the clusters NTFS numbers.
bool CheckFiles(const FatToNtfsDescription& description, uint64_t ntfsClusters) {
    const uint32_t clusterBytes = description.input.geometry.bytesPerCluster;
    bool pastEnd = false;
    std::vector<const WriteItem*> folders{&description.input.root};
    while (!folders.empty()) {
        const WriteItem* folder = folders.back();
        folders.pop_back();
        for (const WriteItem& item : folder->children) {
            FaultIf(item.name.empty() || (item.nameIsDos && !item.dosName.empty()), "names out of their form");
            if (item.isDirectory) {
                FaultIf(!item.runs.empty() || item.size != 0, "a folder with data");
                folders.push_back(&item);
                continue;
            }
            uint64_t clusters = 0;
            for (const ClusterRun& run : item.runs) {
                FaultIf(run.count == 0, "a run of no clusters");
                FaultIf(Meets(description.input.inUse, run), "file data in the in-use list");
                pastEnd = pastEnd || run.lcn + run.count > ntfsClusters;
                clusters += run.count;
            }
            FaultIf(item.resident || clusters != (item.size + clusterBytes - 1) / clusterBytes,
                    "runs that do not cover the file's size");
        }
    }
    return pastEnd;
}

bool Mentions(const std::string& text, const char* const* parts) {
    for (; *parts; ++parts)
        if (text.find(*parts) != std::string::npos)
            return true;
    return false;
}

}  // namespace

void DescribeAndPlanAsNtfs(const FatVolume& volume, uint64_t deviceSectors512) {
    const FatBootRecord& boot = volume.boot;
    const NtfsClusterChoice choice =
        ChooseNtfsClusterSize(boot.sectorsPerCluster, boot.firstDataSector512 / boot.sectorRatio);
    const uint32_t clusterBytes = choice.sectorsPerCluster * boot.bytesPerSector;
    FatToNtfsDescription description;
    try {
        description = DescribeFatVolume(volume, clusterBytes, deviceSectors512);
    } catch (const SimpleException& error) {
        static const char* const kFine[] = {"sectors of", "within the volume's first 8 KiB",
                                            "which NTFS does not tell apart", nullptr};
        FaultIf(error.code != SimpleException::kUserMessage || !Mentions(WideToAnsi(error.message), kFine),
                "a FAT32 volume the reader accepts, not described", WideToAnsi(error.message));
        return;
    }
    const ntfs::WriteGeometry& g = description.input.geometry;
    FaultIf(g.bytesPerCluster != clusterBytes || g.totalSectors * g.bytesPerSector > deviceSectors512 * 512,
            "a geometry other than the device's");
    const uint64_t ntfsClusters = (g.totalSectors - 1) * g.bytesPerSector / g.bytesPerCluster;
    const uint64_t bootClusters = (8192 + clusterBytes - 1) / clusterBytes;
    CheckSorted(description.input.inUse, bootClusters, ntfsClusters, "an in-use list out of order or over $Boot");
    CheckSorted(description.fatStructures, bootClusters, ntfsClusters, "FAT32 structures out of order");
    for (const ClusterRun& run : description.fatStructures)
        FaultIf(!Inside(description.input.inUse, run), "FAT32 structures not kept in use");
    for (const ClusterRun& run : description.badClusters)
        FaultIf(!Inside(description.input.inUse, run), "bad clusters not kept in use");
    FaultIf(description.notes.size() > 8, "more notes than kinds of decision");
    const bool pastEnd = CheckFiles(description, ntfsClusters);
    try {
        PlanNtfsVolume(description.input);
    } catch (const SimpleException& error) {
        static const char* const kSpace[] = {"not enough free space", "too small for NTFS", "too fragmented",
                                             "more fragments than", "does not hold its names and data",
                                             "does not fit", nullptr};
        static const char* const kLastSector[] = {"A file's clusters lie outside the volume", nullptr};
        static const char* const kOwnName[] = {"which NTFS keeps for its own file", nullptr};
        const std::string text = WideToAnsi(error.message);
        FaultIf(!Mentions(text, kSpace) && !Mentions(text, kOwnName) && !(pastEnd && Mentions(text, kLastSector)),
                "the NTFS writer refuses a description", text);
    }
}
