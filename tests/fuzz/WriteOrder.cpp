#include "tests/fuzz/WriteOrder.h"

#include <cstddef>
#include <string>

#include "engine/write/UndoArea.h"
#include "tests/fuzz/NtfsFreeSectors.h"

namespace {

typedef MemoryVolume::Event Event;

std::string At(const char* what, const Event& event) {
    return std::string(what) + " (a write of " + std::to_string(event.count) + " sectors at sector " +
           std::to_string(event.sector) + ")";
}

bool AllFree(const Event& event, const NtfsFreeSectors& ntfsFree) {
    for (uint64_t sector = event.sector; sector < event.sector + event.count; ++sector)
        if (!ntfsFree.Free(sector))
            return false;
    return true;
}

bool Touches(const Event& event, uint64_t sector) {
    return !event.IsFlush() && event.sector <= sector && sector - event.sector < event.count;
}

}  // namespace

std::string CheckWriteOrder(const std::vector<Event>& events, const NtfsFreeSectors& ntfsFree) {
    // The locator and the boot sector are known by their places, whatever a
    // damaged $Bitmap says of the clusters that hold them.
    size_t locator = events.size();
    for (size_t i = 0; i < events.size() && locator == events.size(); ++i)
        if (Touches(events[i], undo::kLocatorSector))
            locator = i;
    if (locator == events.size())
        return "the locator of the undo data was never written";
    if (events[locator].sector != undo::kLocatorSector || events[locator].count != 1)
        return At("the locator of the undo data was written with other sectors", events[locator]);
    for (size_t i = 0; i < locator; ++i)
        if (!events[i].IsFlush() && !AllFree(events[i], ntfsFree))
            return At("a sector NTFS uses was written before the locator of the undo data", events[i]);
    if (locator > 0 && !events[locator - 1].IsFlush())
        return "no flush between the clusters NTFS leaves free and the locator of the undo data";
    if (locator + 1 >= events.size() || !events[locator + 1].IsFlush())
        return "no flush right after the locator of the undo data";
    size_t boot = events.size();
    for (size_t i = 0; i < events.size(); ++i) {
        if (!Touches(events[i], 0))
            continue;
        if (boot != events.size())
            return At("the boot sector was written twice", events[i]);
        boot = i;
    }
    if (boot == events.size())
        return "the boot sector was never written";
    if (events[boot].count != 1)
        return At("the boot sector was written with other sectors", events[boot]);
    if (boot == 0 || !events[boot - 1].IsFlush())
        return "no flush before the boot sector";
    if (boot + 1 == events.size())
        return "no flush after the boot sector";
    for (size_t i = boot + 1; i < events.size(); ++i)
        if (!events[i].IsFlush())
            return At("a write after the boot sector", events[i]);
    return std::string();
}
