#include "engine/write/UndoRestore.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cwctype>
#include <vector>

#include "common/Crc32.h"
#include "common/SimpleException.h"
#include "common/TextConv.h"
#include "common/WinFormat.h"
#include "engine/fat32/Layout.h"
#include "engine/volume/VolumeDevice.h"
#include "process/Log.h"

using namespace fat32;

namespace {

const uint32_t kSector = undo::kSectorBytes;

[[noreturn]] void ThrowDamaged(const RestoreSource& source, const std::string& why) {
    LogErrorA("undo refused: %s", why.c_str());
    std::wstring name = source.name;
    if (!name.empty())
        name[0] = static_cast<wchar_t>(towupper(name[0]));
    throw SimpleException(FormatW(L"%s is damaged or is not undo data (%s). Nothing was written.", name.c_str(),
                                  AnsiToWide(why).c_str()),
                          SimpleException::kUserMessage);
}

[[noreturn]] void ThrowNotOurs(const RestoreSource& source, const std::wstring& target) {
    throw SimpleException(FormatW(L"%s is not the volume %s was made for, or it has changed since the "
                                  L"conversion. Nothing was written.",
                                  target.c_str(), source.name.c_str()),
                          SimpleException::kUserMessage);
}

[[noreturn]] void ThrowPartlyRestored(const std::wstring& target, const wchar_t* fileSystem, const wchar_t* what) {
    // Worded for the command line and the wizard alike: both put it back
    // again the same way.
    throw SimpleException(FormatW(L"%s while the %s volume %s was put back; it is not whole yet: put it back "
                                  L"again once the cause is fixed.",
                                  what, fileSystem, target.c_str()),
                          SimpleException::kUserMessage);
}

bool Overlaps(uint64_t a, uint64_t aCount, uint64_t b, uint64_t bCount) { return a < b + bCount && b < a + aCount; }

// The runs of the undo area, for streams kept in the volume: a record must
// never name one, or putting it back would change the stream as it is read.
class AreaRuns {
public:
    void Take(const std::vector<undo::AreaSource::Run>& runs) {
        runs_ = runs;
        std::sort(runs_.begin(), runs_.end(), [](const undo::AreaSource::Run& a, const undo::AreaSource::Run& b) {
            return a.span.sector < b.span.sector;
        });
    }
    bool Overlap(uint64_t sector, uint32_t count) const {
        auto after = std::upper_bound(runs_.begin(), runs_.end(), sector,
                                      [](uint64_t s, const undo::AreaSource::Run& r) { return s < r.span.sector; });
        if (after != runs_.end() && Overlaps(sector, count, after->span.sector, after->span.count))
            return true;
        return after != runs_.begin() &&
               Overlaps(sector, count, std::prev(after)->span.sector, std::prev(after)->span.count);
    }
    const std::vector<undo::AreaSource::Run>& All() const { return runs_; }

private:
    std::vector<undo::AreaSource::Run> runs_;
};

class Restore {
public:
    Restore(const RestoreSource& source, CVolumeDevice* device, const std::wstring& target)
        : source_(source), device_(device), target_(target), reader_(*source.stream) {}

    void Run(bool write) {
        if (source_.area)
            LearnArea();
        Check();
        if (write)
            PutBack();
    }

private:
    undo::Header ReadHeader() {
        try {
            return reader_.ReadHeader();
        } catch (const undo::Damaged& damaged) {
            ThrowDamaged(source_, damaged.why);
        }
    }
    bool Next(undo::Record* record) {
        try {
            return reader_.Next(record);
        } catch (const undo::Damaged& damaged) {
            ThrowDamaged(source_, damaged.why);
        }
    }

    // A first reading, to know every run of the area before any record is
    // checked against them.
    void LearnArea() {
        ReadHeader();
        undo::Record record;
        while (Next(&record)) {
        }
        area_.Take(source_.area->Runs());
    }

    void Check() {
        const undo::Header header = ReadHeader();
        const int64_t sectors = device_->QuerySectorCount();
        if (sectors < 0 || header.volume.volumeSectors != static_cast<uint64_t>(sectors)) {
            LogErrorA("undo refused: the volume has %I64d sectors, the undo data names %I64u", sectors,
                      header.volume.volumeSectors);
            ThrowNotOurs(source_, target_);
        }
        const undo::Locator* locator = source_.locator;
        if (locator && locator->volume != header.volume)
            ThrowDamaged(source_, "its locator names another volume");
        bool sawBoot = false;
        undo::Record record;
        std::vector<uint8_t> now;
        while (Next(&record)) {
            if (area_.Overlap(record.sector, record.count))
                ThrowDamaged(source_, "a record over the undo data itself");
            if (record.sector == 0) {
                // The boot sector it puts back must be the one the header names.
                if (record.Zeros() ||
                    undo::VolumeIdentity::Of(header.volume.volumeSectors, record.old.data()) != header.volume)
                    ThrowDamaged(source_, "a boot sector that is not the volume's");
                sawBoot = true;
                // Undo data of a conversion to NTFS puts a FAT32 boot sector back.
                fileSystem_ = std::memcmp(record.old.data() + offsetof(RawBootSector, fsType), "FAT32   ", 8) == 0
                                  ? L"FAT32"
                                  : L"NTFS";
            }
            if (record.FreeZeros())
                continue;
            now.resize(size_t{record.count} * kSector);
            if (!device_->ReadSectors(now.data(), record.sector, record.count))
                throw SimpleException(FormatW(L"Cannot read %s. Nothing was written.", target_.c_str()),
                                      SimpleException::kUserMessage);
            for (uint32_t i = 0; i < record.count; ++i) {
                const uint32_t crc = Crc32(&now[size_t{i} * kSector], kSector);
                if (crc != record.OldCrc(i) && crc != record.NewCrc(i)) {
                    LogErrorA("undo refused: sector %I64u matches neither its old nor its new contents",
                              record.sector + i);
                    ThrowNotOurs(source_, target_);
                }
            }
        }
        if (!sawBoot)
            ThrowDamaged(source_, "no boot sector");
    }

    // A sector that must wait: the boot sector, and the locator that finds
    // the undo data until everything else is back.
    bool Deferred(uint64_t sector) const {
        return sector == 0 || (source_.locator && sector == undo::kLocatorSector);
    }

    void Write(const uint8_t* bytes, uint64_t sector, uint64_t count) {
        if (device_->WriteSectors(bytes, sector, count))
            return;
        LogErrorA("undo: sectors %I64u to %I64u not written", sector, sector + count - 1);
        ThrowPartlyRestored(target_, fileSystem_, L"A write failed");
    }
    void Flush() {
        if (!device_->Flush())
            ThrowPartlyRestored(target_, fileSystem_, L"Flushing the writes failed");
    }

    void PutBack() {
        ReadHeader();
        undo::Record record;
        std::vector<uint8_t> zeros;
        uint8_t boot[kSector] = {}, locator[kSector] = {};
        bool hasLocator = false;
        while (Next(&record)) {
            const uint8_t* old = record.old.data();
            if (record.Zeros()) {
                zeros.assign(size_t{record.count} * kSector, 0);
                old = zeros.data();
            }
            // Between the sectors that must wait, in pieces.
            uint32_t start = 0;
            for (uint32_t i = 0; i <= record.count; ++i) {
                if (i < record.count && !Deferred(record.sector + i))
                    continue;
                if (i > start)
                    Write(old + size_t{start} * kSector, record.sector + start, i - start);
                if (i < record.count) {
                    const bool isBoot = record.sector + i == 0;
                    std::memcpy(isBoot ? boot : locator, old + size_t{i} * kSector, kSector);
                    hasLocator = hasLocator || !isBoot;
                }
                start = i + 1;
            }
        }
        Flush();
        Write(boot, 0, 1);
        Flush();
        if (hasLocator) {
            Write(locator, undo::kLocatorSector, 1);
            Flush();
        }
        ClearArea();
    }

    // The original volume is whole; clusters of the undo area that held
    // zeros get them back, so that a volume with zeroed free space is the
    // same to the last bit. A failure here costs the volume nothing.
    void ClearArea() {
        std::vector<uint8_t> zeros;
        for (const undo::AreaSource::Run& run : area_.All()) {
            if (!run.heldZeros)
                continue;
            for (uint64_t done = 0; done < run.span.count;) {
                const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(2048, run.span.count - done));
                zeros.assign(size_t{count} * kSector, 0);
                if (!device_->WriteSectors(zeros.data(), run.span.sector + done, count)) {
                    LogWarningA("undo: the undo data's sectors from %I64u were not zeroed", run.span.sector + done);
                    return;
                }
                done += count;
            }
        }
        if (!area_.All().empty() && !device_->Flush())
            LogWarningA("undo: flushing the zeroed undo data failed");
    }

    const RestoreSource& source_;
    CVolumeDevice* device_;
    std::wstring target_;
    undo::StreamReader reader_;
    AreaRuns area_;
    const wchar_t* fileSystem_ = L"NTFS";  // what the volume is put back to
};

}  // namespace

void RestoreFromStream(const RestoreSource& source, CVolumeDevice* device, const std::wstring& target) {
    Restore(source, device, target).Run(true);
}

void CheckUndoStream(const RestoreSource& source, CVolumeDevice* device, const std::wstring& target) {
    Restore(source, device, target).Run(false);
}
