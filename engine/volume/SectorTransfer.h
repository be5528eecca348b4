#pragma once
// The platform's raw transfer under CVolumeDevice (SectorTransferWin32/Posix.cpp).
#include <cstdint>

#include "engine/volume/VolumeHandle.h"

// kWriteCached: a write that goes through the system's cache even where a
// large aligned one would go past it.
enum class TransferDirection { kRead, kWrite, kWriteCached };

// Moves the low 32 bits of `count` sectors at `firstSector`. A short transfer
// is a failure. On failure *systemError is the platform's error number.
bool TransferSectors(VolumeHandle handle, TransferDirection direction, void* buffer,
                     uint64_t firstSector, uint64_t count, int* systemError);

// Whether the sectors are known to read as zeros without reading them: a
// hole of an image file. False whenever it is not known.
bool SectorsAreHole(VolumeHandle handle, uint64_t firstSector, uint64_t count);
