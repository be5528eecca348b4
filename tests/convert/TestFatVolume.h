#pragma once
// A FAT32 volume built in memory as ReadFatVolume hands it out, for tests of
// what is made from it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/fat32/DosName.h"
#include "engine/fat32/FatVolumeReader.h"
#include "engine/fat32/OemCodePage.h"

// Geometry, a tree with runs, the FAT's used clusters. The root folder
// takes cluster 2.
struct TestVolume {
    FatVolume volume;

    TestVolume(uint32_t bytesPerSector, uint32_t sectorsPerCluster, uint64_t firstDataSector512, uint32_t clusters) {
        FatBootRecord& boot = volume.boot;
        std::memset(&boot, 0, sizeof boot);
        boot.bytesPerSector = bytesPerSector;
        boot.sectorRatio = bytesPerSector / 512;
        boot.sectorsPerCluster = sectorsPerCluster;
        boot.clusterBytes = bytesPerSector * sectorsPerCluster;
        boot.fatCount = 2;
        boot.reservedSectors512 = 32 * boot.sectorRatio;
        boot.sectorsPerFat512 = (firstDataSector512 - boot.reservedSectors512) / 2;
        boot.firstDataSector512 = firstDataSector512;
        boot.clusterCount = clusters;
        boot.totalSectors512 = firstDataSector512 + uint64_t{clusters} * (boot.clusterBytes / 512) + boot.sectorRatio;
        boot.rootCluster = 2;
        boot.serial = 0x5A17C0DE;
        boot.hiddenSectors = 2048;
        boot.sectorsPerTrack = 32;
        boot.heads = 64;
        volume.serial = boot.serial;
        volume.label = u"TESTVOL";
        volume.inUse = ClusterBitmap(uint64_t{clusters} + 2);
        volume.inUse.Set(0);
        volume.inUse.Set(1);
        volume.tree.SetRuns(FatTree::kRoot, {{2, 1}});
        volume.inUse.Set(2);
        volume.freeClusters = clusters - 1;
    }

    uint32_t Add(uint32_t parent, const std::u16string& name, const char* short11, uint8_t attributes, uint32_t size,
                 const std::vector<FatRun>& runs) {
        FatItem item;
        std::memcpy(item.shortName, short11, 11);
        item.hasLongName = name.size() > 0;
        // Without a long name the reader shows the short name.
        std::u16string shown = name;
        const std::string text = ShortNameText(item.shortName, 0);
        if (!item.hasLongName) {
            EXPECT_TRUE(OemTextToUtf16(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &shown));
        }
        item.attributes = attributes;
        item.size = size;
        item.firstCluster = runs.empty() ? 0 : runs[0].firstCluster;
        item.times.writeDate = 0x50A5;  // 2020-05-05
        item.times.createDate = 0x50A5;
        item.times.accessDate = 0x50A5;
        const uint32_t index = volume.tree.AddChild(parent, item, shown.data(), shown.size());
        volume.tree.SetRuns(index, runs);
        for (const FatRun& run : runs)
            for (uint32_t c = 0; c < run.clusterCount; ++c) {
                volume.inUse.Set(run.firstCluster + c);
                --volume.freeClusters;
            }
        return index;
    }
    uint32_t File(const std::u16string& name, uint32_t size, const std::vector<FatRun>& runs, uint32_t parent = 0) {
        return Add(parent, name, "LONGNA~1TXT", 0x20, size, runs);
    }
    uint64_t Sectors() const { return volume.boot.totalSectors512; }
};
