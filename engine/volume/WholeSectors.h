#pragma once
// A transfer in 512-byte sectors carried out in whole sectors of the device.
// A disk of 4096-byte logical sectors takes reads and writes only of whole
// ones (on Windows always, on Linux past the page cache); a transfer that
// begins or ends inside one reads the sectors it touches, and a write puts
// its bytes among theirs and writes them back whole.
#include <cstdint>
#include <functional>

#include "engine/volume/SectorTransfer.h"

// Moves count (at most 2^32 - 1) 512-byte sectors at firstSector, in 512-byte
// sector numbers, through rawTransfer calls that each begin and end on a
// boundary of logicalBytes (512 to 4096, a power of two). False when a call
// fails or the memory for the touched sectors cannot be had.
typedef std::function<bool(TransferDirection direction, void* buffer, uint64_t firstSector, uint64_t count)>
    RawSectorTransfer;
bool TransferWholeSectors(uint32_t logicalBytes, TransferDirection direction, void* buffer, uint64_t firstSector,
                          uint32_t count, const RawSectorTransfer& rawTransfer);
