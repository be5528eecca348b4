#pragma once
// Reads a converted volume the way a FAT driver and fsck would, trusting none
// of it: the boot sector and its backup, the two FATs, and every chain
// reached by a walk of the directory tree from the root cluster.
//
// The volume is sound when the boot sector describes FAT32 (its signature,
// 512-byte sectors, a power-of-two cluster, two FATs large enough for at
// least 65525 clusters, all inside the volume), the backup boot sector equals
// it, both FATs are equal, every chain stays among the volume's clusters,
// ends with an end mark, never loops and shares no cluster with another, a
// file's chain is just as long as its size needs (none for size 0), every
// directory starts with "." and ".." naming itself and its parent (the root
// with neither), holds at most 65536 entries, its long names are whole
// sequences whose checksum matches their short entry, and no cluster is
// allocated outside the chains reached. Each cluster is claimed once, so the
// walk ends after at most the volume's cluster count.
#include <string>

class MemoryVolume;

// "" when the volume is sound, else the first fault found.
std::string CheckFat32Volume(const MemoryVolume& volume);
