#pragma once
// The undo file of a conversion: the old contents of every sector the
// conversion writes, saved before the first of those writes, so that the NTFS
// volume can be put back bit for bit after a finished conversion or one
// stopped at any point.
//
// Layout (little-endian):
//   header, 64 bytes: "VZUNDO1\n", volume length in sectors (u64), NTFS
//     serial number (u64), CRC-32 of the original boot sector (u32), 4 zero
//     bytes, number of runs (u64), sectors in all runs (u64), 12 zero bytes,
//     CRC-32 of the 60 bytes before it.
//   one record per run, in the order the conversion writes them: first sector
//     (u64), sector count n (u32), flags (u32; 1: the old contents are all
//     zeros and not stored), n pairs of CRC-32s (old, new contents of each
//     sector), the old contents (n * 512 bytes, unless flag 1), CRC-32 of the
//     record's bytes before it.
//   trailer, 16 bytes: "VZUNDEND", CRC-32 over the records' CRC-32s, 4 zero bytes.
// Each sector of the volume is then either as it was or as the conversion
// writes it; anything else means another volume or a changed one.
#include <cstdint>
#include <string>

class CVolumeDevice;
class FinalWrites;

// Writes the undo file for the writes and flushes it to disk. Throws
// SimpleException when the file cannot be made; nothing is written to the
// volume then.
void WriteUndoFile(const std::string& path, CVolumeDevice* device, const FinalWrites& writes,
                   uint64_t volumeSectors);

// Puts back the volume behind the device from the undo file at path. Checks
// the whole file and every sector it names before the first write, and
// throws SimpleException, with the volume untouched, when the file is damaged
// or was made for another volume (or the volume changed since). targetName
// names the volume in messages.
void RestoreFromUndoFile(const std::string& path, CVolumeDevice* device, const std::string& targetName);
