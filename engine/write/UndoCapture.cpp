#include "engine/write/UndoCapture.h"

#include <algorithm>
#include <cstring>

#include "common/Crc32.h"
#include "common/SimpleException.h"
#include "common/WinFormat.h"
#include "engine/convert/ntfs_to_fat32/NFat.h"
#include "engine/fat32/Layout.h"
#include "engine/volume/TransferBuffer.h"
#include "engine/volume/VolumeDevice.h"
#include "engine/write/SectorWriteList.h"
#include "process/Log.h"

using namespace fat32;

namespace {

uint32_t ZeroSectorCrc() {
    static const uint8_t zeros[kSectorSize] = {};
    static const uint32_t crc = Crc32(zeros, kSectorSize);
    return crc;
}

bool ZeroSector(const uint8_t* sector) { return undo::AllZero(sector, kSectorSize); }

// Most sectors a conversion writes into or over are zeros: a FAT is mostly
// free entries, free space mostly never written.
uint32_t SectorCrc(const uint8_t* sector) { return ZeroSector(sector) ? ZeroSectorCrc() : Crc32(sector, kSectorSize); }

}  // namespace

UndoCapture::UndoCapture(CVolumeDevice* device, const SectorWriteList& writes, UndoScope scope)
    : device_(device), writes_(writes), scope_(scope) {}

void UndoCapture::ReadOld(uint64_t sector, uint32_t count, bool knownZeros, uint8_t* buffer) {
    if (knownZeros) {
        std::memset(buffer, 0, size_t{count} * kSectorSize);
        return;
    }
    if (device_->ReadSectors(buffer, sector, count))
        return;
    LogErrorA("undo data: reading sectors %I64u to %I64u failed", sector, sector + count - 1);
    throw SimpleException(L"The sectors the conversion would overwrite could not all be read, so their old "
                          L"contents could not be saved. Nothing was written.",
                          SimpleException::kUserMessage);
}

void UndoCapture::Measure() {
    uint8_t boot[kSectorSize];
    ReadOld(0, 1, device_->KnownZeros(0, 1), boot);
    // Asked once, before the writes reserve their blocks: an image's blocks
    // reserved for writing read as zeros still, but no longer show as a
    // hole, and a FAT area of a gigabyte would be read for its zeros.
    oldZeros_.clear();
    for (size_t w = 0; w < writes_.Size(); ++w)
        oldZeros_.push_back(device_->KnownZeros(writes_.RunOf(w).sector, writes_.RunOf(w).count));
    header_.volume = undo::VolumeIdentity::Of(static_cast<uint64_t>(device_->QuerySectorCount()), boot);
    undo::StreamWriter counter;
    if (scope_ == UndoScope::kEverySector) {
        header_.records = writes_.Size();
        header_.sectors = TotalSectors(writes_);
        counter.WriteHeader(header_);
        for (size_t w = 0; w < writes_.Size(); ++w)
            streamBytes_ += undo::RecordBytes(writes_.RunOf(w).count, 0);
        streamBytes_ += counter.Bytes() + undo::kTrailerBytes;
        return;
    }
    freeZeros_ = ZeroSectorMap();
    Emit(counter, true);
    freeZeros_.Finish();
    header_.records = counter.Records();
    header_.sectors = counter.Sectors();
    streamBytes_ = undo::kHeaderBytes + counter.Bytes() + undo::kTrailerBytes;
}

void UndoCapture::Write(const undo::StreamWriter::Put& put) {
    undo::StreamWriter out(put);
    out.WriteHeader(header_);
    Emit(out, false);
    out.WriteTrailer();
    buffers_.reset();
    if (scope_ == UndoScope::kNtfsSectors && out.Bytes() != streamBytes_)
        ThrowWriteFault(L"its undo data came out another length than planned");
}

void UndoCapture::Emit(undo::StreamWriter& out, bool measuring) {
    if (!buffers_) {
        size_t maxSectors = 1;
        for (size_t w = 0; w < writes_.Size(); ++w)
            maxSectors = std::max<size_t>(maxSectors, writes_.RunOf(w).count);
        buffers_.reset(new Buffers(maxSectors));
    }
    uint8_t* const old = buffers_->old;
    uint8_t* const now = buffers_->now;
    std::vector<uint8_t>& crcs = buffers_->crcs;
    ZeroSectorMap::Reader freeRead(freeZeros_);
    for (size_t w = 0; w < writes_.Size(); ++w) {
        const SectorRun run = writes_.RunOf(w);
        const uint32_t count = run.count;
        if (count > undo::kMaxRecordSectors)
            ThrowWriteFault(L"one of its writes is longer than an undo record holds");
        if (scope_ == UndoScope::kNtfsSectors && writes_.IntoFree(w)) {
            if (measuring) {
                // Each stretch of sectors alike is noted once, and the
                // zeros among them become a record.
                if (!oldZeros_[w])
                    ReadOld(run.sector, count, false, old);
                const bool allZeros = oldZeros_[w];
                auto zeroAt = [&](uint32_t i) { return allZeros || ZeroSector(old + size_t{i} * kSectorSize); };
                bool zeros = zeroAt(0);
                for (uint32_t i = 0; i < count;) {
                    uint32_t n = 1;
                    bool next = zeros;
                    while (i + n < count && (next = zeroAt(i + n)) == zeros)
                        ++n;
                    freeZeros_.Append(zeros, n);
                    if (zeros)
                        out.WriteRecord(run.sector + i, n, undo::kOldIsZeros | undo::kFreeZeros, nullptr,
                                        nullptr);
                    i += n;
                    zeros = next;
                }
                continue;
            }
            for (uint32_t i = 0; i < count;) {
                bool zeros = false;
                const uint64_t n = freeRead.Next(count - i, &zeros);
                if (n == 0)
                    ThrowWriteFault(L"its undo data came out another length than planned");
                if (zeros)
                    out.WriteRecord(run.sector + i, static_cast<uint32_t>(n),
                                    undo::kOldIsZeros | undo::kFreeZeros, nullptr, nullptr);
                i += static_cast<uint32_t>(n);
            }
            continue;
        }
        const uint8_t* oldData = old;
        ReadOld(run.sector, count, oldZeros_[w], old);
        if (!measuring) {
            writes_.Contents(w, now);
            for (uint32_t i = 0; i < count; ++i) {
                putLe32(crcs.data() + size_t{i} * 8, SectorCrc(oldData + size_t{i} * kSectorSize));
                putLe32(crcs.data() + size_t{i} * 8 + 4, SectorCrc(now + size_t{i} * kSectorSize));
            }
        }
        if (scope_ == UndoScope::kEverySector) {
            bool zeros = true;
            for (uint32_t i = 0; i < count && zeros; ++i)
                zeros = ZeroSector(oldData + size_t{i} * kSectorSize);
            out.WriteRecord(run.sector, count, zeros ? undo::kOldIsZeros : 0, crcs.data(), oldData);
            continue;
        }
        // Stretches of zero sectors and of others, each a record.
        for (uint32_t i = 0; i < count;) {
            const bool zeros = ZeroSector(oldData + size_t{i} * kSectorSize);
            uint32_t n = 1;
            while (i + n < count && ZeroSector(oldData + size_t{i + n} * kSectorSize) == zeros)
                ++n;
            out.WriteRecord(run.sector + i, n, zeros ? undo::kOldIsZeros : undo::kPacked,
                            crcs.data() + size_t{i} * 8,
                            oldData + size_t{i} * kSectorSize);
            i += n;
        }
    }
}
