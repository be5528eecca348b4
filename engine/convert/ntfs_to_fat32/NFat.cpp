#include "engine/convert/ntfs_to_fat32/NFat.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "common/SimpleException.h"
#include "common/WinFormat.h"
#include "engine/convert/ntfs_to_fat32/DataRecipes.h"
#include "engine/ntfs/NtfsClusterBitmap.h"
#include "engine/volume/TransferBuffer.h"
#include "engine/volume/VolumeDevice.h"
#include "engine/write/WriteJournal.h"
#include "process/Log.h"

using namespace fat32;

namespace {

bool IsPowerOfTwo(uint64_t value) { return value != 0 && (value & (value - 1)) == 0; }

const uint32_t kAlignedSectors = TransferBuffer::kAlignment / kSectorSize;

}  // namespace

NFat::NFat(const SectorImage& image, CVolumeDevice* device, uint32_t clustersPerNtfsCluster)
    : nextFree(kFirstDataCluster), bootSector(image), firstDataSector(0),
      clusterCount(0), device(device), geometry(ReadFat32Geometry(image)),
      map(geometry.firstDataSector, geometry.sectorsPerCluster, clustersPerNtfsCluster), failedClusters(0),
      journal(nullptr), ntfsClusters_(nullptr), nextFallback_(kFirstDataCluster) {
    firstDataSector = geometry.firstDataSector;
    clusterCount = geometry.clusterCount;
    // The table covers every entry of one FAT copy; a valid layout makes that
    // at least C + 2 entries, and starts the data area on an NTFS cluster
    // boundary, checked here since the image is only bytes.
    const uint64_t entries = static_cast<uint64_t>(geometry.sectorsPerFat) * kFatEntriesPerSector;
    const uint64_t ntfsClusterSectors = static_cast<uint64_t>(geometry.sectorsPerCluster) * clustersPerNtfsCluster;
    if (geometry.sectorsPerCluster == 0 || entries < static_cast<uint64_t>(clusterCount) + 2 ||
        entries * 4 > kMaxFatBytes || !IsPowerOfTwo(clustersPerNtfsCluster) ||
        ntfsClusterSectors > kMaxNtfsClusterSectors || firstDataSector % ntfsClusterSectors != 0)
        throw SimpleException(L"The FAT32 layout of the volume is not valid.", SimpleException::kUserMessage);
    fat = FatTable(entries);
    fat[0] = kFatEntry0;
    fat[1] = kFatEntry1;
}

NFat::~NFat() {}

uint64_t NFat::CountFreeClusters() const { return fat.CountFree(kFirstDataCluster, lastCluster()); }

bool NFat::NtfsUses(uint32_t cluster) const {
    return !ntfsClusters_ || ntfsClusters_->InUse(NtfsCluster(cluster));
}

// Cluster 2 is where the root directory must start, whoever used it before.
// Without NTFS's bitmap there is no preference: the lowest free cluster.
bool NFat::Preferred(uint32_t cluster) const {
    return !ntfsClusters_ || cluster == kRootCluster || !ntfsClusters_->InUse(NtfsCluster(cluster));
}

uint32_t NFat::FindFree(uint32_t from, bool preferredOnly) const {
    uint64_t search = from < kFirstDataCluster ? kFirstDataCluster : from;
    for (;; ++search) {
        search = fat.FirstFree(search, lastCluster());
        if (search > lastCluster() || !preferredOnly || Preferred(static_cast<uint32_t>(search)))
            return static_cast<uint32_t>(search);
    }
}

void NFat::RestartAllocation(uint32_t cluster) {
    nextFree = static_cast<int32_t>(cluster);
    nextFallback_ = cluster;
}

// Clusters NTFS does not use are taken first, so that the writes into them
// leave the NTFS volume as it was until the last step; the clusters of NTFS
// metadata are overwritten only when no other is left.
uint32_t NFat::AllocClusters(uint32_t n, uint32_t* last) {
    uint32_t first = 0, previous = 0;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t found = FindFree(nextFree < 0 ? 0 : static_cast<uint32_t>(nextFree), true);
        if (found <= lastCluster()) {
            nextFree = static_cast<int32_t>(found);
        } else {
            // None is left: later searches need not walk the table again.
            nextFree = static_cast<int32_t>(lastCluster() + 1);
            found = FindFree(nextFallback_, false);
            if (found > lastCluster())
                throw SimpleException(L"cann't find free cluster.", SimpleException::kUserMessage);
            nextFallback_ = found;
        }
        if (previous != 0)
            fat[previous] = found;
        else
            first = found;
        fat[found] = kEndOfChain;
        previous = found;
    }
    if (last)
        *last = previous;
    return first;
}

bool NFat::WriteCluster(uint32_t cluster, const uint8_t* data) { return WriteClusters(cluster, 1, data); }

bool NFat::WriteKeptClusterHead(uint32_t cluster, const uint8_t* data, uint32_t length) {
    const uint32_t clusterBytes = BytesPerCluster();
    if (length > clusterBytes)
        length = clusterBytes;
    if (journal && IsDataCluster(cluster)) {
        journal->RecordKept(cluster, data, length);
        return true;
    }
    std::vector<uint8_t> whole(clusterBytes, 0);
    std::memcpy(whole.data(), data, length);
    return WriteCluster(cluster, whole.data());
}

void NFat::RefuseOutsideDataArea(uint64_t cluster) const {
    if (IsDataCluster(cluster))
        return;
    LogErrorA("write outside the data area refused, cluster %I64u", cluster);
    ThrowWriteFault(FormatW(L"it was about to write cluster %I64u, outside the FAT32 data area", cluster));
}

bool NFat::WriteClusters(uint32_t first, uint32_t count, const uint8_t* data) {
    for (uint32_t i = 0; i < count; ++i)
        RefuseOutsideDataArea(uint64_t{first} + i);
    if (count == 0)
        return true;
    const uint32_t sectors = geometry.sectorsPerCluster;
    const uint64_t sector = firstDataSector + static_cast<uint64_t>(first - 2) * sectors;
    if (journal) {
        for (uint32_t i = 0; i < count; ++i)
            journal->Record(first + i, data + static_cast<size_t>(i) * BytesPerCluster(), BytesPerCluster());
        return true;
    }
    if (!device->WriteSectors(data, sector, static_cast<uint64_t>(count) * sectors)) {
        for (uint32_t i = 0; i < count; ++i) {
            LogErrorA("WriteSector err, s:%I64u, n%u", sector + static_cast<uint64_t>(i) * sectors, sectors);
        }
        failedClusters += count;
        return false;
    }
    return true;
}

bool NFat::ReadSlot(int64_t slot, uint8_t* data) {
    const uint32_t sectors = geometry.sectorsPerCluster;
    const uint64_t sector = map.Sector(slot);
    // A read that fails once may work the second time (a bus reset, a
    // sector the drive recovers on retry).
    if (slot >= 0 && (device->ReadSectors(data, sector, sectors) || device->ReadSectors(data, sector, sectors)))
        return true;
    LogErrorA("ReadSector err, s:%I64u, n%u", sector, sectors);
    std::memset(data, 0, BytesPerCluster());
    NoteUnreadData(1);
    return false;
}

void NFat::CopyLater(int64_t slot, uint32_t destination, uint8_t* buffer) {
    if (journal && recipes) {
        RefuseOutsideDataArea(destination);
        journal->RecordRecipe(destination, recipes->SlotRecipe(readingFor, slot), BytesPerCluster());
        return;
    }
    const bool read = ReadSlot(slot, buffer);
    if (!WriteCluster(destination, buffer) && !read)
        --failedClusters;  // one cluster, counted once
}

void NFat::DecompressLater(uint32_t index, uint32_t destination) {
    RefuseOutsideDataArea(destination);
    journal->RecordRecipe(destination, recipes->StreamRecipe(readingFor, index), BytesPerCluster());
}

void NFat::KeepClusterHead(uint32_t cluster, uint32_t bytes, uint8_t* buffer) {
    if (journal && recipes) {
        journal->KeepHead(cluster, bytes, recipes->SlotRecipe(readingFor, Slot(cluster)));
        return;
    }
    ReadDataCluster(cluster, buffer);
    std::memset(buffer + bytes, 0, BytesPerCluster() - bytes);
    WriteCluster(cluster, buffer);
}

void NFat::NoteUnreadData(uint32_t clusters) {
    failedClusters += clusters;
    if (!firstUnread)
        firstUnread = readingFor;
}

bool NFat::ReadDataCluster(uint32_t cluster, uint8_t* data) {
    if (journal && journal->Read(cluster, data, BytesPerCluster()))
        return true;
    return ReadSlot(Slot(cluster), data);
}

uint32_t NFat::FatChunkAt(uint64_t sector, uint32_t left) {
    const uint32_t lead = static_cast<uint32_t>(sector % kAlignedSectors);
    return left < kFatChunkSectors - lead ? left : kFatChunkSectors - lead;
}

void ThrowWriteFault(const std::wstring& what) {
    throw SimpleException(L"The conversion stopped because of an internal error: " + what +
                              L".\nIt stopped before it changed anything NTFS uses: the volume is still the NTFS "
                              L"volume it was.",
                          SimpleException::kUserMessage);
}
