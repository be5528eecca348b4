#pragma once
// A FAT32 entry's times as NTFS keeps them. FAT holds local time (creation
// to 10 ms, modification to two seconds, access as a date); NTFS holds UTC
// FILETIMEs, so each is read through the local zone's rules. Fields that
// name no moment (zeros where a system kept no creation or access time, a
// month 13) are not guessed at: creation and access fall back to the
// modification time, an invalid modification time to 1980-01-01 00:00
// local, DOS's first moment.
#include <cstdint>

#include "engine/fat32/FatTree.h"
#include "engine/ntfs/WriteInput.h"

enum TimeFallback : uint32_t {
    kCreationFellBack = 1,
    kAccessFellBack = 2,
    kModificationFellBack = 4,
};

// The four times ($STANDARD_INFORMATION's change time is the modification
// time) and the TimeFallback bits of the fields that fell back.
uint32_t NtfsTimesOf(const FatEntryTimes& dos, ntfs::WriteTimes* times);
