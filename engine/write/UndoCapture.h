#pragma once
// The undo records of a conversion's writes, made from the volume's old
// contents before the first write that needs them.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/volume/TransferBuffer.h"
#include "engine/write/UndoStream.h"
#include "engine/write/ZeroSectorMap.h"

class CVolumeDevice;
class SectorWriteList;

enum class UndoScope {
    // An undo file: every write whole, with its old contents.
    kEverySector,
    // Undo data in the volume, where room is scarce: the sectors the present
    // file system (NTFS, or FAT32 going to NTFS) uses with their old contents
    // (stretches of zeros stored as a flag), and of the clusters it leaves
    // free only the stretches that held zeros.
    kNtfsSectors,
};

class UndoCapture {
public:
    UndoCapture(CVolumeDevice* device, const SectorWriteList& writes, UndoScope scope);

    // Reads the old contents and works out the stream's header and length.
    // With kNtfsSectors this reads every sector the conversion writes;
    // throws SimpleException when one cannot be read.
    void Measure();
    const undo::Header& Header() const { return header_; }
    // Exact with kNtfsSectors; with kEverySector the most it can be.
    uint64_t StreamBytes() const { return streamBytes_; }

    // Writes the whole stream through put; Measure first. Frees the
    // capture's buffers when done.
    void Write(const undo::StreamWriter::Put& put);

private:
    void Emit(undo::StreamWriter& out, bool measuring);
    void ReadOld(uint64_t sector, uint32_t count, bool knownZeros, uint8_t* buffer);

    CVolumeDevice* device_;
    const SectorWriteList& writes_;
    UndoScope scope_;
    undo::Header header_;
    uint64_t streamBytes_ = 0;
    // Per write: whether its sectors were a hole of an image file when
    // measured (they read as zeros then, and nothing writes them before
    // the undo data is written).
    std::vector<bool> oldZeros_;
    // Per sector of the writes into NTFS-free clusters, in write order:
    // whether it held zeros (kNtfsSectors), from Measure; as stretches, since
    // those writes grow with the data a conversion moves.
    ZeroSectorMap freeZeros_;
    // For a write's old and new contents: one block of page memory (a
    // fresh page costs a fault on first touch, and two contents of the
    // longest write, 1 MiB, fill one large page), made once for both passes
    // and given back after the second, for the cached writes that follow;
    // and the write's checksums, 8 bytes a sector, from the heap.
    struct Buffers {
        explicit Buffers(size_t sectors)
            : block(2 * sectors * 512), old(block.data()), now(block.data() + sectors * 512), crcs(sectors * 8) {}
        TransferBuffer block;
        uint8_t* old;
        uint8_t* now;
        std::vector<uint8_t> crcs;
    };
    std::unique_ptr<Buffers> buffers_;
};
