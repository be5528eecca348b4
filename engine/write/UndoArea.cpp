#include "engine/write/UndoArea.h"

#include <algorithm>
#include <cstring>

#include "common/Crc32.h"
#include "common/SimpleException.h"
#include "common/WinFormat.h"
#include "engine/convert/ntfs_to_fat32/NFat.h"
#include "engine/volume/VolumeDevice.h"
#include "process/Log.h"

using namespace fat32;

namespace undo {

namespace {

const char kLocatorMagic[8] = {'V', 'Z', 'U', 'N', 'D', 'O', 'L', 'C'};
const char kLinkMagic[8] = {'V', 'Z', 'U', 'N', 'D', 'L', 'N', 'K'};
const uint32_t kLocatorVersion = 1;
const size_t kLocatorCrcOffset = 508;
const size_t kLinkCrcOffset = 28;
const uint32_t kRunHeldZeros = 1;
// Reads and writes of the area go in pieces of at most this many sectors.
const uint32_t kChunkSectors = 2048;
const size_t kChunkBytes = size_t{kChunkSectors} * kSectorSize;


}  // namespace

SectorImage BuildLocatorSector(const Locator& locator) {
    SectorImage sector{};
    uint8_t* p = sector.data();
    std::memcpy(p, kLocatorMagic, 8);
    putLe32(p + 8, kLocatorVersion);
    putLe32(p + 12, static_cast<uint32_t>(locator.original));
    putLe64(p + 16, locator.firstSector);
    putLe32(p + 24, locator.firstCount);
    putLe64(p + 32, locator.streamBytes);
    putLe64(p + 40, locator.volume.volumeSectors);
    putLe64(p + 48, locator.volume.ntfsSerial);
    putLe32(p + 56, locator.volume.bootCrc);
    putLe32(p + kLocatorCrcOffset, Crc32(p, kLocatorCrcOffset));
    return sector;
}

bool ParseLocatorSector(const uint8_t* p, Locator* locator) {
    if (std::memcmp(p, kLocatorMagic, 8) != 0 || le32(p + 8) != kLocatorVersion ||
        Crc32(p, kLocatorCrcOffset) != le32(p + kLocatorCrcOffset))
        return false;
    locator->firstSector = le64(p + 16);
    locator->firstCount = le32(p + 24);
    locator->streamBytes = le64(p + 32);
    locator->volume.volumeSectors = le64(p + 40);
    locator->volume.ntfsSerial = le64(p + 48);
    locator->volume.bootCrc = le32(p + 56);
    // Anyone may have written this sector: every field is checked before
    // it is used, the zeros too, so that no other sector reads as one.
    if (le32(p + 12) > static_cast<uint32_t>(Original::kFat32) || le32(p + 28) != 0 ||
        !AllZero(p + 60, kLocatorCrcOffset - 60))
        return false;
    locator->original = static_cast<Original>(le32(p + 12));
    const uint64_t volumeSectors = locator->volume.volumeSectors;
    // The stream lies in the volume, past the reserved sectors: it is never
    // longer than the volume, and its first run starts inside it.
    return locator->firstCount > 0 && locator->streamBytes >= kHeaderBytes + kTrailerBytes &&
           locator->firstSector > kLocatorSector && locator->firstSector < volumeSectors &&
           locator->firstCount <= volumeSectors - locator->firstSector &&
           locator->streamBytes / kSectorSize <= volumeSectors;
}

bool AllocateArea(NFat& fat, uint64_t streamBytes, Area* area, uint64_t* clustersNeeded) {
    const uint32_t clusterBytes = fat.BytesPerCluster();
    const uint32_t perCluster = fat.SectorsPerCluster();
    Area found;
    found.streamBytes = streamBytes;
    uint64_t capacity = 0;
    uint32_t previous = 0;
    for (uint32_t cluster = kFirstDataCluster; capacity < streamBytes; ++cluster) {
        cluster = static_cast<uint32_t>(fat.fat.FirstFree(cluster, fat.lastCluster()));
        if (cluster > fat.lastCluster())
            break;
        if (fat.NtfsUses(cluster))
            continue;
        if (previous != 0 && previous + 1 == cluster && found.runs.back().count <= UINT32_MAX - 2 * perCluster) {
            found.runs.back().count += perCluster;
            capacity += clusterBytes;
        } else {
            found.firstClusters.push_back(cluster);
            found.runs.push_back(SectorSpan{fat.firstDataSector + uint64_t{cluster - 2} * perCluster, perCluster});
            capacity += clusterBytes - std::min<uint64_t>(clusterBytes, kLinkBytes);
        }
        previous = cluster;
        ++found.clusters;
    }
    if (capacity < streamBytes) {
        // At best every run is one long one: the links cost one cluster's worth at most.
        *clustersNeeded = (streamBytes + kLinkBytes + clusterBytes - 1) / clusterBytes;
        return false;
    }
    // One chain, in stream order.
    uint32_t last = 0;
    for (size_t r = 0; r < found.runs.size(); ++r) {
        const uint32_t clusters = found.runs[r].count / perCluster;
        for (uint32_t i = 0; i < clusters; ++i) {
            const uint32_t cluster = found.firstClusters[r] + i;
            if (last != 0)
                fat.fat[last] = cluster;
            last = cluster;
        }
    }
    fat.fat[last] = kEndOfChain;
    *clustersNeeded = found.clusters;
    *area = found;
    return true;
}

AreaWriter::AreaWriter(CVolumeDevice* device, const Area& area, const std::wstring& target,
                       const wchar_t* original)
    : device_(device), area_(area), target_(target), original_(original), buffer_(kChunkBytes) {}

void AreaWriter::StartRun(size_t run) {
    run_ = run;
    runWritten_ = 0;
    const SectorSpan& span = area_.runs[run];
    bool heldZeros = true;
    for (uint64_t done = device_->KnownZeros(span.sector, span.count) ? span.count : 0;
         done < span.count && heldZeros;) {
        const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(kChunkSectors, span.count - done));
        if (!device_->ReadSectors(buffer_.data(), span.sector + done, count)) {
            LogErrorA("undo data: reading sectors %I64u to %I64u failed", span.sector + done,
                      span.sector + done + count - 1);
            throw SimpleException(FormatW(L"Cannot read %s where its undo data goes. Nothing was written.",
                                          target_.c_str()),
                                  SimpleException::kUserMessage);
        }
        heldZeros = AllZero(buffer_.data(), size_t{count} * kSectorSize);
        done += count;
    }
    uint8_t* link = buffer_.data();
    std::memset(link, 0, kLinkBytes);
    std::memcpy(link, kLinkMagic, 8);
    if (run + 1 < area_.runs.size()) {
        putLe64(link + 8, area_.runs[run + 1].sector);
        putLe32(link + 16, area_.runs[run + 1].count);
    }
    putLe32(link + 20, heldZeros ? kRunHeldZeros : 0);
    putLe32(link + 24, static_cast<uint32_t>(run));
    putLe32(link + kLinkCrcOffset, Crc32(link, kLinkCrcOffset));
    used_ = kLinkBytes;
    started_ = true;
}

// The buffer holds the next sectors of the current run, from runWritten_ on.
void AreaWriter::WriteBuffered() {
    const SectorSpan& span = area_.runs[run_];
    const uint32_t sectors = static_cast<uint32_t>((used_ + kSectorSize - 1) / kSectorSize);
    // The last write of the stream ends in a partial sector: zeros after it.
    std::memset(buffer_.data() + used_, 0, size_t{sectors} * kSectorSize - used_);
    // Through the cache: the area lies in space reserved but never written,
    // where a direct write waits for the file system to mark every block of
    // it written, while a cached one is written out during the writes of the
    // clusters that follow, before the flush that ends their step.
    const bool cached = device_->cacheWrites;
    device_->cacheWrites = true;
    const bool written = device_->WriteSectors(buffer_.data(), span.sector + runWritten_, sectors);
    device_->cacheWrites = cached;
    if (!written) {
        LogErrorA("undo data: writing sectors %I64u to %I64u failed", span.sector + runWritten_,
                  span.sector + runWritten_ + sectors - 1);
        throw SimpleException(FormatW(L"Writing the undo data to %s failed, so the conversion stopped before it "
                                      L"changed anything %s uses: %s is still the %s volume it was.",
                                      target_.c_str(), original_, target_.c_str(), original_),
                              SimpleException::kUserMessage);
    }
    runWritten_ += sectors;
    used_ = 0;
}

void AreaWriter::Put(const uint8_t* bytes, size_t length) {
    put_ += length;
    if (put_ > area_.streamBytes)
        ThrowWriteFault(L"its undo data grew past the space set aside for it");
    while (length > 0) {
        if (!started_)
            StartRun(0);
        const SectorSpan& span = area_.runs[run_];
        if (runWritten_ == span.count) {
            StartRun(run_ + 1);  // the stream is longer: a next run exists
            continue;
        }
        const uint64_t runRoom = (span.count - runWritten_) * kSectorSize;
        const size_t room = static_cast<size_t>(std::min<uint64_t>(kChunkBytes, runRoom)) - used_;
        const size_t take = std::min(room, length);
        std::memcpy(buffer_.data() + used_, bytes, take);
        used_ += take;
        bytes += take;
        length -= take;
        if (used_ == std::min<uint64_t>(kChunkBytes, runRoom))
            WriteBuffered();
    }
}

void AreaWriter::Finish() {
    if (put_ != area_.streamBytes)
        ThrowWriteFault(L"its undo data came out shorter than planned");
    if (used_ > 0)
        WriteBuffered();
}

AreaSource::AreaSource(CVolumeDevice* device, const Locator& locator, uint64_t volumeSectors)
    : device_(device), locator_(locator), volumeSectors_(volumeSectors),
      buffer_(size_t{kChunkSectors} * kSectorSize) {
    Rewind();
}

void AreaSource::Rewind() {
    next_ = locator_.firstSector;
    nextCount_ = locator_.firstCount;
    runLeft_ = 0;
    runIndex_ = 0;
    at_ = filled_ = 0;
    consumed_ = 0;
    runs_.clear();
}

bool AreaSource::OpenRun(uint64_t sector, uint32_t count) {
    // Runs lie in the data area, past the boot sector, the locator and
    // the rest of the reserved sectors.
    if (sector <= kLocatorSector || sector >= volumeSectors_ || count > volumeSectors_ - sector)
        return false;
    // The area's runs are taken in cluster order, so each begins past the
    // end of the one before: links that lead back into a run already read
    // (a loop, or the same sectors read over and over) are refused at once.
    if (!runs_.empty() && sector < runs_.back().span.sector + runs_.back().span.count)
        return false;
    if (!device_->ReadSectors(buffer_.data(), sector, 1))
        return false;
    const uint8_t* link = buffer_.data();
    if (std::memcmp(link, kLinkMagic, 8) != 0 || Crc32(link, kLinkCrcOffset) != le32(link + kLinkCrcOffset) ||
        le32(link + 24) != runIndex_ || (le32(link + 20) & ~kRunHeldZeros) != 0)
        return false;
    runs_.push_back(Run{SectorSpan{sector, count}, (le32(link + 20) & kRunHeldZeros) != 0});
    next_ = le64(link + 8);
    nextCount_ = le32(link + 16);
    ++runIndex_;
    runSector_ = sector + 1;
    runLeft_ = count - 1;
    at_ = kLinkBytes;
    filled_ = kSectorSize;
    return true;
}

bool AreaSource::Fill() {
    if (runLeft_ == 0) {
        if (nextCount_ == 0)
            return false;
        return OpenRun(next_, nextCount_);
    }
    const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(kChunkSectors, runLeft_));
    if (!device_->ReadSectors(buffer_.data(), runSector_, count))
        return false;
    runSector_ += count;
    runLeft_ -= count;
    at_ = 0;
    filled_ = size_t{count} * kSectorSize;
    return true;
}

bool AreaSource::Read(uint8_t* bytes, size_t length) {
    if (length > locator_.streamBytes - consumed_)
        return false;
    while (length > 0) {
        if (at_ == filled_ && !Fill())
            return false;
        const size_t take = std::min(length, filled_ - at_);
        std::memcpy(bytes, buffer_.data() + at_, take);
        at_ += take;
        bytes += take;
        length -= take;
        consumed_ += take;
    }
    return true;
}

}  // namespace undo
