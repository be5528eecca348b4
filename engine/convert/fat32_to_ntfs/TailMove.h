#pragma once
// NTFS's clusters end before the volume's last sector, which holds its
// backup boot sector; FAT32's last cluster may reach into it. The data of a
// file's clusters past NTFS's last one moves to clusters the FAT leaves
// free, read now (before anything is written), and the file's runs point
// there.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/convert/fat32_to_ntfs/ClusterUse.h"
#include "engine/ntfs/WriteInput.h"

class CVolumeDevice;

struct MovedData {
    uint64_t sector;             // where it goes, in 512-byte units
    std::vector<uint8_t> bytes;  // whole clusters
};

// Moves what lies at or past use.ClusterCount() in the tree's runs, taking
// the new clusters from use. Throws SimpleException, naming the file, when
// its data cannot be read or no free cluster is left.
std::vector<MovedData> MoveTailClusters(CVolumeDevice* device, ntfs::WriteItem& root, uint32_t clusterBytes,
                                        ClusterUse& use);
