#include "engine/fat32/DirectoryParse.h"

#include <cstring>

#include "common/WinFormat.h"
#include "engine/fat32/DirEntry.h"
#include "engine/fat32/DosName.h"
#include "engine/fat32/Layout.h"

using namespace fat32;

namespace {

const uint8_t kOrdinalMask = 0x1F;
const uint32_t kMaxLongPieces = 20;  // 20 pieces of 13 units hold the 255 of the longest name
// Where a long-name piece keeps its 13 UTF-16 units: 5, 6 and 2 of them.
const size_t kUnitOffsets[kLongEntryChars] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};

const uint8_t kDotName[11] = {'.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
const uint8_t kDotDotName[11] = {'.', '.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// A long name being put together from its pieces, last piece first on disk.
struct PendingName {
    bool active = false;
    uint32_t pieces = 0;        // how many the first piece on disk announced
    uint32_t nextOrdinal = 0;   // the ordinal the next piece must carry; 0 when complete
    uint8_t checksum = 0;
    uint32_t firstIndex = 0;
    char16_t units[kMaxLongPieces * kLongEntryChars];
};

bool Fail(std::wstring* fault, const wchar_t* format, uint32_t index) {
    *fault = FormatW(format, static_cast<unsigned>(index));
    return false;
}

bool ForbiddenInLongName(char16_t unit) {
    return unit < 0x20 || unit == u'"' || unit == u'*' || unit == u'/' || unit == u':' || unit == u'<' ||
           unit == u'>' || unit == u'?' || unit == u'\\' || unit == u'|';
}

// The long name the pending pieces spell: units up to the first 0x0000 (a
// name of exactly 13n units has none), which must lie in the last piece.
bool FinishLongName(const PendingName& pending, uint32_t index, std::u16string* name, std::wstring* fault) {
    const size_t capacity = pending.pieces * kLongEntryChars;
    size_t length = 0;
    while (length < capacity && pending.units[length] != 0)
        ++length;
    if (length == 0 || length <= (pending.pieces - 1) * kLongEntryChars || length > kMaxLongNameChars)
        return Fail(fault, L"the long name of entry %u has a length its pieces do not allow", index);
    name->assign(pending.units, length);
    for (char16_t unit : *name)
        if (ForbiddenInLongName(unit))
            return Fail(fault, L"the long name of entry %u holds a character FAT forbids in names", index);
    if (*name == u"." || *name == u"..")
        return Fail(fault, L"the long name of entry %u is a dot name", index);
    return true;
}

}  // namespace

uint32_t EntryFirstCluster(const uint8_t* entry32) {
    const RawShortEntry* entry = reinterpret_cast<const RawShortEntry*>(entry32);
    return (static_cast<uint32_t>(le16(entry->firstClusterHigh)) << 16) | le16(entry->firstClusterLow);
}

bool ParseDirectory(const uint8_t* bytes, size_t length, bool isRoot, ParsedDirectory* out, std::wstring* fault) {
    PendingName pending;
    const uint32_t entryCount = static_cast<uint32_t>(length / kDirEntrySize);
    for (uint32_t index = 0; index < entryCount; ++index) {
        const uint8_t* entry = bytes + static_cast<size_t>(index) * kDirEntrySize;
        const uint8_t first = entry[0];
        const uint8_t attributes = entry[11];
        if (first == 0) {
            // The end of the directory: nothing after it is read by any driver.
            if (pending.active)
                return Fail(fault, L"the long name that starts at entry %u has no short entry", pending.firstIndex);
            break;
        }
        if (first == kDeletedMarker) {
            if (pending.active)
                return Fail(fault, L"the long name that starts at entry %u has no short entry", pending.firstIndex);
            continue;
        }
        if ((attributes & 0x3F) == kAttrLongName) {
            const uint32_t ordinal = first & kOrdinalMask;
            const uint8_t checksum = entry[13];
            if ((first & 0xA0) != 0 || ordinal == 0 || ordinal > kMaxLongPieces)
                return Fail(fault, L"entry %u is a long-name piece with an impossible number", index);
            if (first & kLastLongEntryFlag) {
                if (pending.active)
                    return Fail(fault, L"the long name that starts at entry %u has no short entry",
                                pending.firstIndex);
                pending.active = true;
                pending.pieces = ordinal;
                pending.nextOrdinal = ordinal;
                pending.checksum = checksum;
                pending.firstIndex = index;
                std::memset(pending.units, 0, sizeof pending.units);
            } else if (!pending.active || ordinal != pending.nextOrdinal || checksum != pending.checksum) {
                return Fail(fault, L"entry %u is a long-name piece out of its order", index);
            }
            for (size_t unit = 0; unit < kLongEntryChars; ++unit)
                pending.units[(ordinal - 1) * kLongEntryChars + unit] =
                    static_cast<char16_t>(le16(entry + kUnitOffsets[unit]));
            pending.nextOrdinal = ordinal - 1;
            continue;
        }
        if (attributes & kAttrVolumeId) {
            if (pending.active)
                return Fail(fault, L"the long name that starts at entry %u has no short entry", pending.firstIndex);
            // The label belongs in the root; one elsewhere names nothing and
            // holds no data, and drivers pass over it.
            if (isRoot && !out->hasLabel) {
                out->hasLabel = true;
                std::memcpy(out->label, entry, sizeof out->label);
            }
            continue;
        }
        const bool isDot = std::memcmp(entry, kDotName, 11) == 0;
        const bool isDotDot = std::memcmp(entry, kDotDotName, 11) == 0;
        if (isDot || isDotDot) {
            if (pending.active)
                return Fail(fault, L"the long name that starts at entry %u has no short entry", pending.firstIndex);
            if (isRoot || (attributes & kAttrDirectory) == 0 || index != (isDot ? 0u : 1u))
                return Fail(fault, L"entry %u is a dot entry out of its place", index);
            (isDot ? out->hasDot : out->hasDotDot) = true;
            (isDot ? out->dotCluster : out->dotDotCluster) = EntryFirstCluster(entry);
            continue;
        }
        if (!isRoot && index < 2)
            return Fail(fault, L"entry %u stands where \".\" and \"..\" belong", index);
        if (!ValidShortName(entry))
            return Fail(fault, L"entry %u has a short name that FAT forbids", index);
        ParsedEntry parsed;
        parsed.entryIndex = index;
        parsed.shortEntry = entry;
        if (pending.active) {
            if (pending.nextOrdinal != 0)
                return Fail(fault, L"the long name that starts at entry %u misses pieces", pending.firstIndex);
            if (pending.checksum != ShortNameChecksum(entry))
                return Fail(fault, L"the long name before entry %u belongs to another short name (its checksum differs)",
                            index);
            if (!FinishLongName(pending, index, &parsed.longName, fault))
                return false;
            pending.active = false;
        }
        out->entries.push_back(std::move(parsed));
    }
    if (pending.active)
        return Fail(fault, L"the long name that starts at entry %u has no short entry", pending.firstIndex);
    if (!isRoot && (!out->hasDot || !out->hasDotDot)) {
        *fault = L"it lacks its \".\" and \"..\" entries";
        return false;
    }
    return true;
}
