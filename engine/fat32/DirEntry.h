#pragma once
// FAT32 directory entries built from values an NTFS file name carries: short
// entries, long-name entries with the short name's checksum, whole entry sets,
// the "." and ".." entries and the volume-label entry.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/fat32/Layout.h"

// Time stamps of an NTFS file name (UTC FILETIMEs).
struct NtfsTimes {
    uint64_t creation;
    uint64_t lastAccess;
    uint64_t modification;
};

// NTFS $FILE_NAME flags as FAT attributes: read-only, hidden, system and
// archive, plus directory when the name belongs to a directory (0x10000000).
// Other low bits are not copied: 0x08 would turn the entry into a volume
// label (or with the three lowest bits a long-name entry), and 0x10 on a file
// would make FAT read its data as directory entries.
uint8_t FatAttributesFromNtfs(uint32_t fileNameFlags);

// The checksum of a short entry's 11 name bytes that its long-name entries carry.
uint8_t ShortNameChecksum(const uint8_t* name11);

// Fills a 32-byte short entry: the name field, attributes from the NTFS flags,
// the case flags, the three time stamps in local DOS form, the first cluster
// split over its two halves, and the size. Returns the name's checksum.
uint8_t EncodeShortEntry(const fat32::ShortNameField& name, uint32_t fileNameFlags,
                         const NtfsTimes& times, uint32_t firstCluster, uint32_t size,
                         uint8_t* entry32);

// One long-name entry: the 1 to 13 UTF-16 units of its piece (more are not
// taken), a 0x0000 after a shorter piece and 0xFFFF in every later position.
void MakeLongEntry(const char16_t* chars, size_t count, uint8_t ordinal, uint8_t checksum,
                   uint8_t* entry32);

// Long-name entries a name of nameLength units needs (13 units each).
size_t LongEntryCount(size_t nameLength);

// Bytes of an item's entry set: its short entry and the long-name entries of a
// long name of longNameLength units (0: no long name).
size_t EntrySetSize(size_t longNameLength);

// An item's entry set in directory order: the long-name entries of the long
// name (none when longNameLength is 0), the last piece first with 0x40 added
// to its ordinal, then the short entry. Long names are at most 255 units, as
// NTFS names are; further units are not written.
std::vector<uint8_t> BuildEntrySet(const uint8_t* shortEntry32, uint8_t checksum,
                                   const char16_t* longName, size_t longNameLength);

// The "." and ".." entries (64 bytes) from the directory's own short entry
// (made with its first cluster and size 0): same attributes and times, the
// directory bit always set. ".." points at parentCluster, which is 0 when the
// parent is the root directory.
void MakeDotEntriesFromEntry(const uint8_t* directoryEntry32, uint32_t parentCluster,
                             uint8_t* entries64);

// The root directory's volume-label entry: the first 11 label bytes unchanged,
// blank padded, attribute 0x08, write time and date from modificationTime.
void EncodeVolumeLabelEntry(const char* label, size_t length, uint64_t modificationTime,
                            uint8_t* entry32);
