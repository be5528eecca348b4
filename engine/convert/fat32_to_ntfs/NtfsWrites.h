#pragma once
// Every sector a conversion to NTFS writes, in the order it writes them:
//   kIntoFree    the NTFS metadata and the data moved off the volume's last
//                sectors, all into clusters the FAT leaves free;
//   kLocator     the locator of the undo data kept in the volume (sector 15);
//   kOverFat     sectors FAT32 uses: the rest of NTFS's 8 KiB boot area
//                after its first sector (FAT32's FSInfo, backup boot sector
//                and reserved sectors) and the backup boot sector in the
//                volume's last sector;
//   kBootSector  the first 512 bytes, NTFS's boot sector, last of all.
// Until kLocator the FAT32 volume is intact. Of $Boot's clusters only its
// 8 KiB are written: a larger cluster's rest holds FAT32's reserved sectors
// or its FAT, which the way back needs and NTFS never reads.
#include <cstdint>
#include <vector>

#include "engine/fat32/Layout.h"
#include "engine/ntfs/NtfsVolumeWriter.h"
#include "engine/write/SectorWriteList.h"

class NtfsWrites : public SectorWriteList {
public:
    enum Step : uint8_t { kIntoFree, kLocator, kOverFat, kBootSector };

    // The writer's output for the plan. withLocator: sector 15 becomes a
    // write of its own (SetLocator gives its bytes); else it is written with
    // the rest of the boot area.
    // sizesOnly keeps where the writes go but not their bytes (Contents
    // must not be asked then): enough to bound the undo data.
    NtfsWrites(const NtfsVolumePlan& plan, bool withLocator, bool sizesOnly = false);
    // Data moved into free clusters: sector in 512-byte units, whole sectors.
    void AddMove(uint64_t sector, const std::vector<uint8_t>& bytes);
    void SetLocator(const fat32::SectorImage& sector) { locator_ = sector; }

    size_t Size() const override { return entries_.size(); }
    SectorRun RunOf(size_t index) const override { return entries_[index].run; }
    bool IntoFree(size_t index) const override { return entries_[index].step == kIntoFree; }
    void Contents(size_t index, uint8_t* buffer) const override;
    Step StepOf(size_t index) const { return entries_[index].step; }

private:
    friend class NtfsWriteCollector;
    void Add(Step step, uint64_t sector, const uint8_t* bytes, size_t length);
    void Sort();

    struct Entry {
        SectorRun run;
        Step step;
        bool uniform;   // every byte is fill: no bytes kept ($LogFile's, a bitmap's zeros)
        uint8_t fill;
        size_t offset;  // of its bytes in bytes_
    };
    std::vector<Entry> entries_;
    std::vector<uint8_t> bytes_;
    bool sizesOnly_ = false;
    fat32::SectorImage locator_{};
};
