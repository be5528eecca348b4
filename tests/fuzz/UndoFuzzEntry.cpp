/*
 * Lays an input out as a memory volume, looks for undo data in it, then runs the undo and tells a
 * refusal from a fault. The look's reads are checked before the undo can add its own, and writes
 * are switched on just before the undo. EncodeFuzzVolume goes the other way, from a volume to
 * input bytes.
 */
#include "tests/fuzz/UndoFuzzEntry.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "common/SimpleException.h"
#include "common/TextConv.h"
#include "engine/write/UndoStream.h"
#include "tests/fuzz/FuzzEntry.h"
#include "tests/fuzz/MemoryVolume.h"

namespace {

[[noreturn]] void Fault(const std::string& what) {
    std::fprintf(stderr, "FAULT: %s\n", what.c_str());
    std::abort();
}

// Least significant byte first; bits beyond the given width are dropped, so sector numbers put in
// 4 bytes must stay below 2^32.
void PutLe(std::string* out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out->push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

}  // namespace

UndoFuzzOutcome RunUndoFuzzInput(const uint8_t* data, size_t size) {
    std::unique_ptr<MemoryVolume> device = LayOutFuzzInput(data, size);
    UndoFuzzOutcome outcome;
    outcome.state = FindUndoData(*device);
    outcome.begins = UndoDataBegins(*device);
    if (device->sectorsRead > kMostStartUpSectors)
        Fault("the start-up's look read " + std::to_string(device->sectorsRead) + " sectors");
    device->writesAllowed = true;
    try {
        UndoNtfsToFat32(*device);
    } catch (const SimpleException& error) {
        // Set by the first write that passes the device's checks, so a refusal counts as one only
        // while it is still false.
        if (device->written)
            Fault("the undo stopped after it had started writing: " + WideToAnsi(error.message));
        outcome.refusal = WideToAnsi(error.message);
    }
    return outcome;
}

std::string EncodeFuzzVolume(const MemoryVolume& volume) {
    std::string out;
    PutLe(&out, volume.Sectors(), 4);
    // The largest length the piece's two-byte field holds: 70000 nonzero sectors in a row become
    // pieces of 65535 and 4465.
    const uint64_t kMostPieceSectors = 0xFFFF;
    for (uint64_t sector = 0; sector < volume.Sectors();) {
        if (undo::AllZero(volume.Sector(sector), CVolumeDevice::kSectorSize)) {
            ++sector;
            continue;
        }
        uint64_t end = sector + 1;
        while (end < volume.Sectors() && end - sector < kMostPieceSectors &&
               !undo::AllZero(volume.Sector(end), CVolumeDevice::kSectorSize))
            ++end;
        PutLe(&out, sector, 4);
        PutLe(&out, end - sector, 2);
        out.append(reinterpret_cast<const char*>(volume.Sector(sector)),
                   static_cast<size_t>(end - sector) * CVolumeDevice::kSectorSize);
        sector = end;
    }
    return out;
}
