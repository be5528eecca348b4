#pragma once
#include <cstdint>
#include <vector>

#include "engine/ntfs/WriteInput.h"

struct BootSectorFields {
    const ntfs::WriteGeometry* geometry;
    uint64_t ntfsSectors;  // the sectors NTFS covers: all but the last, which keeps the backup
    uint64_t mftLcn;
    uint64_t mftMirrLcn;
    uint32_t recordSize;
    uint32_t indexBlockSize;
};

// One boot sector (bytesPerSector bytes). It carries no loader: the volume
// holds data and is not started from.
std::vector<uint8_t> MakeBootSector(const BootSectorFields& fields);
