#pragma once
// Writes a complete NTFS 3.1 volume's metadata over a volume whose file
// data already lies in place. Two steps:
//   PlanNtfsVolume  checks the input, places every metadata stream in
//                   clusters nobody uses and builds its bytes, in memory;
//                   it refuses (SimpleException, code 1) before anything is
//                   written, when the input is inconsistent or space is short.
//   WriteNtfsVolume hands the sectors to a sink in a fixed order: every
//                   metadata cluster in ascending LCN order (none of them
//                   in use by file data), then the backup boot sector in the
//                   volume's last sector, then the clusters of $Boot, whose
//                   first sector is the boot sector that makes the volume NTFS.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ntfs/CompactRecords.h"
#include "engine/ntfs/WriteInput.h"

class INtfsSectorSink {
public:
    virtual ~INtfsSectorSink() {}
    // sector: 512-byte units from the volume's start; bytes: a multiple of 512.
    virtual void WriteSectors(uint64_t sector, const uint8_t* data, size_t bytes) = 0;
};

// One stream of metadata: its bytes and the clusters it goes to. Clusters
// past the bytes are filled with fill.
struct PlannedStream {
    std::wstring name;
    std::vector<uint8_t> bytes;
    uint8_t fill = 0;
    std::vector<ntfs::ClusterRun> runs;
};

struct NtfsVolumePlan {
    ntfs::WriteGeometry geometry;
    uint64_t clusterCount = 0;
    uint64_t freeClustersBefore = 0;   // free clusters left by the files and the in-use list
    uint64_t metadataClusters = 0;     // clusters the metadata takes
    uint32_t recordSize = 0;
    uint64_t mftRecords = 0;
    uint64_t mftLcn = 0;
    std::vector<PlannedStream> streams;
    size_t bootStream = 0;               // the stream of $Boot, written last
    size_t mftStream = 0;                // the stream of $MFT: its bytes are mft's, not its own
    CompactRecords mft;
    std::vector<uint8_t> bootSector;
};

NtfsVolumePlan PlanNtfsVolume(const ntfs::WriteInput& input);
void WriteNtfsVolume(const NtfsVolumePlan& plan, INtfsSectorSink& sink);
