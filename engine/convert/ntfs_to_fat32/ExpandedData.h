#pragma once
// File data that FAT32 needs more clusters for than NTFS spends on it: the
// holes of sparse files, which NTFS reads as zeros without storing them, and
// compressed files, whose clusters hold LZNT1 streams. Both get new clusters
// holding the bytes NTFS reads. The clusters of a compressed file stay
// held (neither free nor handed out) until its copy is written; then they
// are free for the directories and resident data written after.
#include <cstdint>

class NFat;
class CAttrNonResident;
struct FileData;

namespace fat32 {
// The FAT entry of a cluster held for a copy; never written to disk.
const uint32_t kHeldForCopy = 0x0FFFFFF7;
}  // namespace fat32

// Holds the clusters (at FAT number 3 and above) of a compressed stream and
// adds their count to *held. False when a run lies outside the volume or a
// cluster already belongs to another file (nothing is held then for that
// run's remaining clusters; the caller refuses the volume).
bool HoldCompressedClusters(NFat& fat, const CAttrNonResident& data, uint64_t* held);

// Frees the held clusters, held of them (what HoldCompressedClusters
// counted): the search ends with the last.
void ReleaseHeldClusters(NFat& fat, uint64_t held);

// Writes the stream's data as NTFS reads it (holes as zeros, compressed units
// decompressed) into a new chain just long enough for its size, and replaces
// its runs with the chain run. Throws SimpleException naming the file when a
// compressed unit is damaged; failed reads give zeros and are counted.
void WriteStreamCopy(NFat& fat, FileData* data, uint8_t* clusterBuffer);

// Writes zeros to count clusters of the chain from first on.
void WriteZeroClusters(NFat& fat, uint32_t first, uint64_t count, uint8_t* clusterBuffer);
