#include "engine/write/OrderedWrites.h"

#include <algorithm>
#include <initializer_list>
#include <new>
#include <optional>
#include <vector>

#include "common/SimpleException.h"
#include "common/WinFormat.h"
#include "engine/convert/ProgressInforAssist.h"
#include "engine/convert/ntfs_to_fat32/NFat.h"
#include "engine/volume/TransferBuffer.h"
#include "engine/volume/VolumeDevice.h"
#include "engine/write/FinalWrites.h"
#include "engine/write/SmallWritesCached.h"
#include "engine/write/UndoArea.h"
#include "engine/write/UndoCapture.h"
#include "engine/write/WriteJournal.h"
#include "engine/write/WriteProgress.h"
#include "process/Log.h"

using namespace fat32;

namespace {

const uint32_t kAlignedSectors = TransferBuffer::kAlignment / kSectorSize;

// The two ends a stopped run can have, after the cause (which begins the
// sentence): nothing NTFS uses was written yet, or it was.
[[noreturn]] void StillNtfs(const std::wstring& cause, const std::wstring& target, const wchar_t* note) {
    throw SimpleException(FormatW(L"%s, so the conversion stopped before it changed anything NTFS uses: %s is "
                                  L"still the NTFS volume it was.%s",
                                  cause.c_str(), target.c_str(), note),
                          SimpleException::kUserMessage);
}

[[noreturn]] void PartlyConverted(const std::wstring& cause, const std::wstring& target) {
    throw SimpleException(FormatW(L"%s, so the conversion stopped half-way: %s is partly converted, neither the "
                                  L"NTFS volume it was nor a FAT32 volume.",
                                  cause.c_str(), target.c_str()),
                          SimpleException::kPartlyConverted);
}

[[noreturn]] void StoppedBeforeNtfs(const wchar_t* what, const std::wstring& target) {
    StillNtfs(FormatW(L"%s %s failed", what, target.c_str()), target,
              L"\nThe log file names the sectors that could not be written.");
}

[[noreturn]] void StoppedPartway(const wchar_t* what, const std::wstring& target) {
    PartlyConverted(FormatW(L"%s %s failed", what, target.c_str()), target);
}

// Fills each write from the journal, the FAT or the sector images, and
// writes it.
class Writer {
public:
    Writer(NFat& fat, const FinalWrites& writes)
        : fat_(fat), writes_(writes),
          clusters_(static_cast<size_t>(writes.MaxRunClusters()) * fat.BytesPerCluster(), !fat.device->cacheWrites),
          sectors_(static_cast<size_t>(NFat::kFatChunkSectors) * kSectorSize, !fat.device->cacheWrites),
          nonZero_(writes.MaxRunClusters(), 0) {}

    bool Write(const FinalWrites::Write& write) {
        CVolumeDevice* device = fat_.device;
        if (write.kind == FinalWrites::kFreeCluster || write.kind == FinalWrites::kUsedCluster) {
            // Per cluster of the buffer, the bytes from its start that may
            // not be zero: most clusters are a small file's.
            uint8_t* buffer = clusters_.data();
            writes_.ClustersOverZeros(write, buffer, nonZero_.data());
            return Done(device->WriteSectors(buffer, write.run.sector, write.run.count), write);
        }
        // A FAT chunk lies in the buffer as it lies in the volume's 4 KiB
        // blocks (NFat::FatChunkAt), so that the device can write its
        // aligned middle directly.
        uint8_t* buffer = sectors_.data() + (write.run.sector % kAlignedSectors) * kSectorSize;
        writes_.Contents(write, buffer);
        return Done(device->WriteSectors(buffer, write.run.sector, write.run.count), write);
    }

    // Every write of these kinds, in order; false at the first that fails.
    bool WriteKinds(std::initializer_list<FinalWrites::Kind> kinds) {
        for (const FinalWrites::Write& write : writes_.Writes())
            if (std::find(kinds.begin(), kinds.end(), write.kind) != kinds.end() && !Write(write))
                return false;
        return true;
    }

private:
    bool Done(bool written, const FinalWrites::Write& write) const {
        if (written)
            return true;
        LogErrorA("writing sectors %I64u to %I64u failed", write.run.sector, write.run.sector + write.run.count - 1);
        if (write.kind == FinalWrites::kFatSectors) {
            // The copy's first sector and length, as this line always named them.
            const uint64_t copy = (write.run.sector - fat_.geometry.reservedSectors) / fat_.geometry.sectorsPerFat;
            LogErrorA("write fat table sector fail, start %I64u, count %u",
                      fat_.geometry.reservedSectors + copy * fat_.geometry.sectorsPerFat, fat_.geometry.sectorsPerFat);
        } else if (write.kind == FinalWrites::kBackupBoot) {
            LogWarningA("Don't write backup boot sector to %I64u sector", write.run.sector);
        }
        return false;
    }

    NFat& fat_;
    const FinalWrites& writes_;
    TransferBuffer clusters_;
    TransferBuffer sectors_;
    std::vector<uint32_t> nonZero_;
};

bool IsCluster(FinalWrites::Kind kind) { return kind == FinalWrites::kFreeCluster || kind == FinalWrites::kUsedCluster; }

// The steps; *ntfsTouched is set before the first write that may change
// what NTFS uses.
void WriteSteps(NFat& fat, const FinalWrites& writes, UndoCapture* capture, const undo::Area* area,
                ProgressInforAssist* assist, const std::wstring& target, bool* ntfsTouched) {
    CVolumeDevice* device = fat.device;
    int64_t clusterSectors = 0;
    uint64_t allSectors = 0;
    for (const FinalWrites::Write& write : writes.Writes()) {
        allSectors += write.run.count;
        if (IsCluster(write.kind))
            clusterSectors += write.run.count;
    }
    uint64_t areaSectors = 0;
    if (area)
        for (const undo::SectorSpan& run : area->runs)
            areaSectors += run.count;
    const SmallWritesCached cached(device, allSectors + areaSectors);
    std::optional<ProgressArm> progress(std::in_place, device, assist,
                                        clusterSectors + static_cast<int64_t>(areaSectors));
    if (area) {
        undo::AreaWriter out(device, *area, target);
        capture->Write([&out](const uint8_t* bytes, size_t length) { out.Put(bytes, length); });
        out.Finish();
    }
    // Made after the undo data is out, so that where the writes go through
    // the cache its buffers are the pages the undo data's writing gave back
    // (PageMemory.h); buffers of writes past the cache are large pages of
    // their own.
    Writer writer(fat, writes);
    if (!writer.WriteKinds({FinalWrites::kFreeCluster}))
        StoppedBeforeNtfs(L"Writing to", target);
    if (!device->Flush())
        StoppedBeforeNtfs(L"Flushing the writes to", target);
    LogDebugA("written: undo data and the clusters NTFS does not use");
    *ntfsTouched = true;
    if (area && (!writer.WriteKinds({FinalWrites::kLocator}) || !device->Flush()))
        StoppedPartway(L"Writing the undo data's locator to", target);
    // From here on NTFS's own clusters are overwritten.
    if (!writer.WriteKinds({FinalWrites::kUsedCluster}))
        StoppedPartway(L"Writing to", target);
    progress.reset();
    assist->base = assist->base + assist->span;
    assist->span = 0.0f;
    assist->sink->SetProgress(assist->base);

    assist->SetStage(0.97f, L"Process the Fat Table in the FAT32.");
    if (!writer.WriteKinds({FinalWrites::kFatSectors, FinalWrites::kFsInfo, FinalWrites::kBackupBoot}))
        StoppedPartway(L"Writing the FAT area of", target);
    if (!device->Flush())
        StoppedPartway(L"Flushing the writes to", target);
    if (!writer.WriteKinds({FinalWrites::kBootSector}))
        StoppedPartway(L"Writing the FAT32 boot sector of", target);
    if (!device->Flush())
        StoppedPartway(L"Flushing the FAT32 boot sector of", target);
    LogDebugA("written: FAT copies and boot sector");
}

}  // namespace

void WriteInOrder(NFat& fat, const FinalWrites& writes, UndoCapture* capture, const undo::Area* area,
                  ProgressInforAssist* assist, const std::wstring& target) {
    bool ntfsTouched = false;
    try {
        WriteSteps(fat, writes, capture, area, assist, target, &ntfsTouched);
    } catch (const MakeFailure& failure) {
        // File data is read again for the writes; once something NTFS uses
        // is written, what could not be read stops the run half-way rather
        // than leave zeros in a file.
        LogErrorA("writing stopped: file data could not be read");
        if (!ntfsTouched)
            StillNtfs(failure.cause, target, L"");
        PartlyConverted(failure.cause, target);
    } catch (const std::bad_alloc&) {
        // The buffers of the writes after the undo data are made once it is
        // out (often the pages it gave back); memory can still run short
        // there, and the message must say what the volume then is.
        LogErrorA("writing stopped: out of memory");
        const std::wstring cause = FormatW(L"There was not enough memory to go on writing to %s", target.c_str());
        if (!ntfsTouched)
            StillNtfs(cause, target, L"");
        PartlyConverted(cause, target);
    }
}
