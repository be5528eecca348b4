#pragma once
// A FAT32 volume the reader accepted, described as NTFS input and planned by
// the NTFS writer (nothing written), as a conversion to NTFS would start.
#include <cstdint>

struct FatVolume;

// Aborts the process on a fault: a description that breaks what
// DescribeFatVolume promises (runs that do not cover a file's size, in-use
// lists out of order, over $Boot or over file data, FAT32 structures or bad
// clusters missing from them), or a refusal that a sound description must
// never meet (names, short names, in-use clusters, geometry). Refusals for
// too little or too fragmented space, a file in the volume's last sector
// (the conversion moves it first), names the reader's case rules keep apart
// but NTFS's do not, and a root item named like one of NTFS's own files are
// fine.
void DescribeAndPlanAsNtfs(const FatVolume& volume, uint64_t deviceSectors512);
