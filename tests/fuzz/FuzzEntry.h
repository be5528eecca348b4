#pragma once
// The fuzz target's one entry point, shared by the libFuzzer build and the
// replay of saved inputs in the ordinary test run.
//
// An input is a volume laid out in sectors over zeros:
//   u32   volume length in 512-byte sectors (clamped to kMinFuzzSectors..kMaxFuzzSectors)
//   then any number of pieces, each
//   u32   first sector (taken modulo the length)
//   u16   sector count
//   bytes count * 512 bytes (the last piece may stop short; sectors past
//         the end of the volume are dropped)
// All numbers little-endian.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/convert/ntfs_to_fat32/ConvertJob.h"
#include "tests/fuzz/MemoryVolume.h"

const uint64_t kMinFuzzSectors = 1;
const uint64_t kMaxFuzzSectors = uint64_t{1} << 18;  // 128 MiB

// How each step ended: empty for success, else the refusal's message.
struct FuzzOutcome {
    std::string tree;
    bool detailsRead = false;
    std::string dryRun;
    std::string conversion;  // not run when the dry run refused
    bool checked = false;    // converted, checked, undone and compared
};

// Runs on the volume what the command line runs, with its default options:
// tree, the details shown before the question, the dry run and, when the dry
// run accepts, the whole conversion with its undo data kept in the volume.
// Refusals are fine. Aborts the process on a fault: any write by the first
// three, a write outside the volume, a conversion that throws after its
// first write (everything it relies on must be checked before), and for a
// finished conversion an unsound FAT32 volume (Fat32Check.h) or one the
// engine's FAT32 reader refuses (FatFuzzEntry.h), writes out of
// their safe order (WriteOrder.h), or an undo from the volume's own undo data
// that fails or does not give back every sector it must (UndoRoundTrip.h).
FuzzOutcome RunFuzzInput(const uint8_t* data, size_t size);

// The volume an input describes, writes not yet allowed.
std::unique_ptr<MemoryVolume> LayOutFuzzInput(const uint8_t* data, size_t size);

// What a conversion of the volume is told: its shape, and the command line's
// defaults (items named only in the POSIX name space are kept, and the undo
// data stays in the volume: neither --undo nor --no-undo).
VolumeShape FuzzVolumeShape(const MemoryVolume& device);
ConversionOptions FuzzConversionOptions();

// Sends the log to nowhere; called once before the first input.
void QuietFuzzLog();
