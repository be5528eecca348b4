#include "engine/fat32/DirEntry.h"

#include <cstring>

#include "engine/fat32/DosTime.h"

using namespace fat32;

namespace {

const uint32_t kNtfsNameIsDirectory = 0x10000000;
const uint8_t kCopiedAttributes = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;
// Where the 13 units of a piece go in a long-name entry.
const size_t kUnitOffsets[kLongEntryChars] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};

bool IsLowerAscii(uint8_t byte) { return byte >= 'a' && byte <= 'z'; }

void PutDosTime(uint8_t* timeField, uint8_t* dateField, uint64_t fileTime) {
    DosDateTime dos = DosDateTimeFromFileTime(fileTime);
    if (timeField)
        putLe16(timeField, dos.time);
    putLe16(dateField, dos.date);
}

}  // namespace

uint8_t FatAttributesFromNtfs(uint32_t fileNameFlags) {
    uint8_t attributes = static_cast<uint8_t>(fileNameFlags & kCopiedAttributes);
    if (fileNameFlags & kNtfsNameIsDirectory)
        attributes |= kAttrDirectory;
    return attributes;
}

uint8_t ShortNameChecksum(const uint8_t* name11) {
    uint8_t sum = 0;
    for (int i = 0; i < 11; ++i)
        sum = static_cast<uint8_t>(((sum & 1) << 7) + (sum >> 1) + name11[i]);
    return sum;
}

uint8_t EncodeShortEntry(const ShortNameField& name, uint32_t fileNameFlags, const NtfsTimes& times,
                         uint32_t firstCluster, uint32_t size, uint8_t* entry32) {
    RawShortEntry raw;
    std::memset(&raw, 0, sizeof raw);
    std::memcpy(raw.name, name.data(), sizeof raw.name);
    raw.attributes = FatAttributesFromNtfs(fileNameFlags);
    raw.caseFlags = static_cast<uint8_t>((IsLowerAscii(raw.name[0]) ? kCaseLowerBase : 0) |
                                         (IsLowerAscii(raw.name[8]) ? kCaseLowerExt : 0));
    PutDosTime(raw.createTime, raw.createDate, times.creation);
    PutDosTime(nullptr, raw.accessDate, times.lastAccess);
    PutDosTime(raw.writeTime, raw.writeDate, times.modification);
    putLe16(raw.firstClusterHigh, firstCluster >> 16);
    putLe16(raw.firstClusterLow, firstCluster & 0xFFFF);
    putLe32(raw.size, size);
    std::memcpy(entry32, &raw, sizeof raw);
    return ShortNameChecksum(raw.name);
}

void MakeLongEntry(const char16_t* chars, size_t count, uint8_t ordinal, uint8_t checksum,
                   uint8_t* entry32) {
    if (count > kLongEntryChars)
        count = kLongEntryChars;
    std::memset(entry32, 0xFF, kDirEntrySize);
    for (size_t i = 0; i < count; ++i)
        putLe16(entry32 + kUnitOffsets[i], static_cast<uint16_t>(chars[i]));
    if (count < kLongEntryChars)
        putLe16(entry32 + kUnitOffsets[count], 0x0000);
    entry32[offsetof(RawLongEntry, ordinal)] = ordinal;
    entry32[offsetof(RawLongEntry, attributes)] = kAttrLongName;
    entry32[offsetof(RawLongEntry, type)] = 0;
    entry32[offsetof(RawLongEntry, checksum)] = checksum;
    putLe16(entry32 + offsetof(RawLongEntry, firstCluster), 0);
}

size_t LongEntryCount(size_t nameLength) {
    if (nameLength > kMaxLongNameChars)
        nameLength = kMaxLongNameChars;
    return (nameLength + kLongEntryChars - 1) / kLongEntryChars;
}

size_t EntrySetSize(size_t longNameLength) {
    return kDirEntrySize * (1 + LongEntryCount(longNameLength));
}

std::vector<uint8_t> BuildEntrySet(const uint8_t* shortEntry32, uint8_t checksum,
                                   const char16_t* longName, size_t longNameLength) {
    if (longNameLength > kMaxLongNameChars)
        longNameLength = kMaxLongNameChars;
    size_t pieces = LongEntryCount(longNameLength);
    std::vector<uint8_t> set(EntrySetSize(longNameLength));
    // Piece 1 sits next to the short entry; the entries are filled from the end.
    for (size_t piece = 1; piece <= pieces; ++piece) {
        size_t first = (piece - 1) * kLongEntryChars;
        size_t count = longNameLength - first < kLongEntryChars ? longNameLength - first : kLongEntryChars;
        uint8_t ordinal = static_cast<uint8_t>(piece | (piece == pieces ? kLastLongEntryFlag : 0));
        MakeLongEntry(longName + first, count, ordinal, checksum,
                      &set[(pieces - piece) * kDirEntrySize]);
    }
    std::memcpy(&set[pieces * kDirEntrySize], shortEntry32, kDirEntrySize);
    return set;
}

void MakeDotEntriesFromEntry(const uint8_t* directoryEntry32, uint32_t parentCluster,
                             uint8_t* entries64) {
    uint8_t* dot = entries64;
    uint8_t* dotDot = entries64 + kDirEntrySize;
    std::memcpy(dot, directoryEntry32, kDirEntrySize);
    std::memcpy(dot + offsetof(RawShortEntry, name), ".          ", 11);
    dot[offsetof(RawShortEntry, attributes)] |= kAttrDirectory;
    dot[offsetof(RawShortEntry, caseFlags)] = 0;
    std::memcpy(dotDot, dot, kDirEntrySize);
    dotDot[offsetof(RawShortEntry, name) + 1] = '.';
    putLe16(dotDot + offsetof(RawShortEntry, firstClusterHigh), parentCluster >> 16);
    putLe16(dotDot + offsetof(RawShortEntry, firstClusterLow), parentCluster & 0xFFFF);
}

void EncodeVolumeLabelEntry(const char* label, size_t length, uint64_t modificationTime,
                            uint8_t* entry32) {
    RawShortEntry raw;
    std::memset(&raw, 0, sizeof raw);
    std::memset(raw.name, ' ', sizeof raw.name);
    std::memcpy(raw.name, label, length < sizeof raw.name ? length : sizeof raw.name);
    if (raw.name[0] == kDeletedMarker)
        raw.name[0] = kEscapedE5;
    raw.attributes = kAttrVolumeId;
    PutDosTime(raw.writeTime, raw.writeDate, modificationTime);
    std::memcpy(entry32, &raw, sizeof raw);
}
