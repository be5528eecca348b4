#pragma once
// What the scan checks on every member it keeps, beyond its names: whether
// FAT32 can hold the member at all, whether its record is whole, and which of
// its parts a conversion leaves out.
#include <cstdint>

class CFileName;
class CFileRecord;

// Named $DATA streams (such as Zone.Identifier) left out of the tree so far.
// Windows drops them too when it copies a file to FAT32; each one is logged
// with its size. The caller resets the count before a scan.
extern int32_t droppedStreams;

// Refuses (SimpleException, code 1, naming the member by its index entry's
// name, key) a link or
// other reparse point, a record whose attribute list names an extension
// record that cannot be read, a record without $STANDARD_INFORMATION, and a
// file whose valid data length is not a valid part of its unnamed $DATA, and
// compressed data in units of a size NTFS does not write.
// Logs and counts the member's named streams.
void CheckMember(const CFileRecord& record, const CFileName& key);

// The initialized (valid) length of a non-resident unnamed $DATA: NTFS reads
// zeros from there to the data size. Equals the data size when the data is
// resident, absent, or fully written.
uint64_t ValidDataLength(const CFileRecord& record);
