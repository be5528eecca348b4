#pragma once
// The FAT32 reader's fuzz target: the input is a volume in the same form as
// the conversion's target (FuzzEntry.h), read as `tree` reads a FAT32
// volume and planned as a conversion to NTFS would plan it. Shared by the libFuzzer build and the replay of saved inputs.
#include <cstddef>
#include <cstdint>
#include <string>

class MemoryVolume;

// Reads the volume with the FAT32 reader and prints its tree to nowhere;
// a volume read whole is then described and planned as NTFS
// (FatToNtfsCheck.h), nothing written. Returns the reader's refusal, or
// empty when the volume was read whole. Aborts the process on a fault: any
// write, a tree that breaks what the reader promises (runs outside the
// volume's clusters or shared by two items, a file's runs that do not hold
// its size, a free count that disagrees with the FAT bitmap), or a fault
// FatToNtfsCheck.h names.
std::string RunFatFuzzInput(const uint8_t* data, size_t size);

// The same checks on a volume already in memory (a finished conversion).
std::string ReadAndCheckFat(MemoryVolume& device);
