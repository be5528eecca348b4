#include "engine/ntfs/BootSectorWriter.h"

#include <cstring>

#include "engine/ntfs/Layout.h"

using namespace ntfs;

namespace {

const uint32_t kBootMediaDescriptor = 0x15;
const uint32_t kBootSectorsPerTrack = 0x18;
const uint32_t kBootHeads = 0x1A;
const uint32_t kBootHiddenSectors = 0x1C;
const uint32_t kBootDriveNumber = 0x24;
const uint32_t kBootExtendedSignature = 0x26;
const uint32_t kBootMftMirrLcn = 0x38;
const uint32_t kBootSerial = 0x48;
const uint32_t kBootSignature = 0x1FE;
const uint8_t kFixedDisk = 0xF8;

// Sizes of records and index blocks: a cluster count when they span whole
// clusters, otherwise minus the power of two of their size in bytes.
uint8_t SizeCode(uint32_t bytes, uint32_t clusterBytes) {
    if (bytes >= clusterBytes)
        return static_cast<uint8_t>(bytes / clusterBytes);
    int shift = 0;
    while ((uint32_t{1} << shift) < bytes)
        ++shift;
    return static_cast<uint8_t>(-shift);
}

}  // namespace

std::vector<uint8_t> MakeBootSector(const BootSectorFields& f) {
    const WriteGeometry& g = *f.geometry;
    std::vector<uint8_t> sector(g.bytesPerSector, 0);
    uint8_t* b = sector.data();
    // A jump over the parameter block to where a loader would start.
    b[0] = 0xEB;
    b[1] = 0x52;
    b[2] = 0x90;
    std::memcpy(b + kBootOemId, kNtfsOemId, 8);
    PutLe16(b + kBootBytesPerSector, static_cast<uint16_t>(g.bytesPerSector));
    b[kBootSectorsPerCluster] = static_cast<uint8_t>(g.bytesPerCluster / g.bytesPerSector);
    b[kBootMediaDescriptor] = kFixedDisk;
    PutLe16(b + kBootSectorsPerTrack, g.sectorsPerTrack);
    PutLe16(b + kBootHeads, g.heads);
    PutLe32(b + kBootHiddenSectors, g.hiddenSectors);
    b[kBootDriveNumber] = 0x80;
    b[kBootExtendedSignature] = 0x80;
    PutLe64(b + kBootTotalSectors, f.ntfsSectors);
    PutLe64(b + kBootMftLcn, f.mftLcn);
    PutLe64(b + kBootMftMirrLcn, f.mftMirrLcn);
    b[kBootClustersPerRecord] = SizeCode(f.recordSize, g.bytesPerCluster);
    b[kBootClustersPerIndexBlock] = SizeCode(f.indexBlockSize, g.bytesPerCluster);
    PutLe64(b + kBootSerial, g.serial);
    b[kBootSignature] = 0x55;
    b[kBootSignature + 1] = 0xAA;
    return sector;
}
