#pragma once
// The writes of a conversion to FAT32 (FinalWrites) as a SectorWriteList:
// those into clusters NTFS leaves free count as writes into free space.
#include "engine/write/FinalWrites.h"
#include "engine/write/SectorWriteList.h"

class FinalWriteList : public SectorWriteList {
public:
    explicit FinalWriteList(const FinalWrites& writes) : writes_(writes) {}
    size_t Size() const override { return writes_.Writes().size(); }
    SectorRun RunOf(size_t index) const override { return writes_.Writes()[index].run; }
    bool IntoFree(size_t index) const override { return FinalWrites::KeepsNtfs(writes_.Writes()[index]); }
    void Contents(size_t index, uint8_t* buffer) const override {
        writes_.Contents(writes_.Writes()[index], buffer);
    }

private:
    const FinalWrites& writes_;
};
