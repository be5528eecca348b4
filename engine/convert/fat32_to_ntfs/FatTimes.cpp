#include "engine/convert/fat32_to_ntfs/FatTimes.h"

#include "engine/fat32/DosTime.h"

namespace {

// 1980-01-01 00:00 UTC: only when the system cannot convert even DOS's first
// local moment.
const uint64_t kFileTime1980Utc = 119600064000000000ULL;

bool FileTimeOf(uint16_t date, uint16_t time, uint8_t tenMs, uint64_t* fileTime) {
    LocalTimeParts local;
    return LocalPartsFromDos(date, time, tenMs, &local) && LocalPartsToFileTime(local, fileTime);
}

uint64_t FirstDosMoment() {
    uint64_t fileTime = kFileTime1980Utc;
    const LocalTimeParts first = {1980, 1, 1, 0, 0, 0, 0};
    LocalPartsToFileTime(first, &fileTime);
    return fileTime;
}

}  // namespace

uint32_t NtfsTimesOf(const FatEntryTimes& dos, ntfs::WriteTimes* times) {
    uint32_t fellBack = 0;
    if (!FileTimeOf(dos.writeDate, dos.writeTime, 0, &times->modification)) {
        times->modification = FirstDosMoment();
        fellBack |= kModificationFellBack;
    }
    times->mftChange = times->modification;
    if (!FileTimeOf(dos.createDate, dos.createTime, dos.createTenths, &times->creation)) {
        times->creation = times->modification;
        fellBack |= kCreationFellBack;
    }
    if (!FileTimeOf(dos.accessDate, 0, 0, &times->access)) {
        times->access = times->modification;
        fellBack |= kAccessFellBack;
    }
    return fellBack;
}
