#pragma once
// Streams one directory's entries into its cluster chain, one cluster buffer
// at a time, so that no directory is held whole in memory.
#include <cstddef>
#include <cstdint>
#include <memory>

class NFat;

class DirWriter {
public:
    DirWriter(NFat& fat, uint32_t firstCluster);
    DirWriter(const DirWriter&) = delete;
    DirWriter& operator=(const DirWriter&) = delete;

    // A full cluster is written when more bytes follow; failed writes are
    // logged and passed over, a chain that runs out stops the job.
    void Append(const uint8_t* bytes, size_t count);
    // Writes the cluster in the buffer, if any bytes are in it; returns the
    // directory's first cluster.
    uint32_t Flush();

    std::unique_ptr<uint8_t[]> buffer;
    uint32_t capacity;
    uint32_t used;
    NFat* fat;
    uint32_t firstCluster;
    uint32_t current;

private:
    void WriteCurrent();
};
