#include "engine/convert/ntfs_to_fat32/DataRecipes.h"

#include <algorithm>
#include <cstring>

#include "common/Utf.h"
#include "common/WinFormat.h"
#include "engine/convert/ntfs_to_fat32/NFat.h"
#include "engine/ntfs/AttrBase.h"
#include "engine/ntfs/CompressedStream.h"
#include "engine/ntfs/DirectoryScan.h"
#include "engine/volume/VolumeDevice.h"
#include "process/Log.h"

namespace {

// A recipe: its kind in the top two bits, the file's index (files_) or the
// folder's number in the next 30, a slot or a cluster index in the low 32.
const uint64_t kSlotKind = 1, kStreamKind = 2, kDirectoryKind = 3;
const uint32_t kMaxFiles = 1u << 30;

uint64_t Encode(uint64_t kind, uint32_t file, uint32_t low) { return kind << 62 | uint64_t{file} << 32 | low; }
uint64_t KindOf(uint64_t recipe) { return recipe >> 62; }
uint32_t FileOf(uint64_t recipe) { return static_cast<uint32_t>(recipe >> 32) & (kMaxFiles - 1); }
uint32_t LowOf(uint64_t recipe) { return static_cast<uint32_t>(recipe); }

}  // namespace

// One compressed stream's reader, and the unit it decompressed last: the
// clusters of a unit are asked for one after another.
struct DataRecipes::Stream {
    uint32_t fileIndex = 0;
    std::unique_ptr<ntfs::CompressedStreamReader> reader;
    std::vector<uint8_t> unit;
    uint32_t unitClusters = 0;  // FAT32 clusters of a unit
    uint64_t unitNumber = ~uint64_t{0};
};

const FILE_ITEM* ItemWithData(const FILE_ITEM* list, const FileData* data) {
    for (const FILE_ITEM* item = list; item; item = item->nextSibling) {
        if (&item->data == data)
            return item;
        if (const FILE_ITEM* below = ItemWithData(item->firstChild, data))
            return below;
    }
    return nullptr;
}

DataRecipes::DataRecipes(NFat& fat, const FILE_ITEM* root, const std::wstring& target)
    : fat_(fat), root_(root), target_(target) {}

DataRecipes::~DataRecipes() {}

uint32_t DataRecipes::FileIndex(const FileData* file) {
    // A file's clusters are recorded together: only the last one is looked at.
    if (!files_.empty() && files_.back() == file)
        return static_cast<uint32_t>(files_.size() - 1);
    if (files_.size() >= kMaxFiles)
        ThrowWriteFault(L"it has more files with data to copy than it can keep track of");
    files_.push_back(file);
    return static_cast<uint32_t>(files_.size() - 1);
}

uint64_t DataRecipes::SlotRecipe(const FileData* file, int64_t slot) {
    if (slot < 0 || slot > UINT32_MAX)
        ThrowWriteFault(FormatW(L"a source cluster of file data lies at slot %I64d, beyond any volume", slot));
    return Encode(kSlotKind, FileIndex(file), static_cast<uint32_t>(slot));
}

uint64_t DataRecipes::StreamRecipe(const FileData* file, uint32_t index) {
    return Encode(kStreamKind, FileIndex(file), index);
}

uint64_t DataRecipes::DirectoryRecipe(uint32_t directory, uint32_t index) {
    if (directory >= kMaxFiles)
        ThrowWriteFault(L"it has more folders than it can keep track of");
    return Encode(kDirectoryKind, directory, index);
}

std::wstring DataRecipes::UnreadableText(const FileData* file) const {
    const FILE_ITEM* item = file ? ItemWithData(root_ ? root_->firstChild : nullptr, file) : nullptr;
    if (!item)
        return FormatW(L"Some file data could not be read from %s (a read error of the disk)", target_.c_str());
    return FormatW(L"The data of '%s' could not be read from %s (a read error of the disk)",
                   Utf16ToWide(item->LinkName()).c_str(), target_.c_str());
}

void DataRecipes::Unreadable(const FileData* file) const { throw MakeFailure{UnreadableText(file)}; }

void DataRecipes::ReadSlots(const FileData* file, int64_t slot, uint32_t count, uint8_t* out) {
    const uint32_t clusterBytes = fat_.BytesPerCluster();
    const uint32_t sectors = fat_.SectorsPerCluster();
    CVolumeDevice* device = fat_.device;
    if (!device->ReadSectors(out, fat_.map.Sector(slot), uint64_t{count} * sectors)) {
        // Cluster by cluster, each tried twice, as the data was always read.
        for (uint32_t i = 0; i < count; ++i) {
            uint8_t* cluster = out + static_cast<size_t>(i) * clusterBytes;
            const uint64_t sector = fat_.map.Sector(slot + i);
            if (!device->ReadSectors(cluster, sector, sectors) && !device->ReadSectors(cluster, sector, sectors)) {
                LogErrorA("ReadSector err, s:%I64u, n%u", sector, sectors);
                Unreadable(file);
            }
        }
    }
    if (preserved_.empty())
        return;
    for (uint32_t i = 0; i < count; ++i) {
        const auto kept = preserved_.find(slot + i);
        if (kept != preserved_.end())
            std::memcpy(out + static_cast<size_t>(i) * clusterBytes, kept->second.data(), clusterBytes);
    }
}

bool DataRecipes::ReadNtfsClusters(int64_t lcn, uint64_t count, uint8_t* out) {
    // An NTFS cluster is Ratio() slots; the stream's runs were checked to
    // lie inside the volume when its clusters were held.
    const uint64_t ratio = fat_.map.Ratio();
    if (lcn < 0 || count > UINT32_MAX / ratio)
        return false;
    ReadSlots(files_[stream_->fileIndex], lcn * static_cast<int64_t>(ratio), static_cast<uint32_t>(count * ratio),
              out);
    return true;
}

DataRecipes::Stream& DataRecipes::StreamOf(uint32_t fileIndex) {
    if (stream_ && stream_->fileIndex == fileIndex)
        return *stream_;
    CAttrNonResident* data = files_[fileIndex]->compressedStream;
    const uint32_t ntfsUnitClusters = data ? ntfs::CompressionUnitClusters(*data) : 0;
    if (ntfsUnitClusters == 0)
        throw MakeFailure{L"The conversion stopped because of an internal error: a compressed file's data lost its "
                          L"compression units",
                          false};
    stream_.reset(new Stream);
    stream_->fileIndex = fileIndex;
    stream_->reader.reset(new ntfs::CompressedStreamReader(
        *data, ntfsUnitClusters,
        [this](int64_t lcn, uint64_t count, uint8_t* out) { return ReadNtfsClusters(lcn, count, out); }));
    stream_->unit.resize(static_cast<size_t>(stream_->reader->UnitBytes()));
    stream_->unitClusters = static_cast<uint32_t>(stream_->reader->UnitBytes() / fat_.BytesPerCluster());
    return *stream_;
}

void DataRecipes::MakeStreamCluster(uint32_t fileIndex, uint32_t index, uint8_t* out) {
    Stream& stream = StreamOf(fileIndex);
    const uint64_t unit = index / stream.unitClusters;
    if (unit != stream.unitNumber) {
        stream.unitNumber = ~uint64_t{0};
        // The planning decompressed every unit once already: one that does
        // not decompress now was not read as it was then.
        if (stream.reader->ReadUnit(unit, stream.unit.data()) != ntfs::CompressedStreamReader::kRead)
            Unreadable(files_[fileIndex]);
        stream.unitNumber = unit;
    }
    const size_t clusterBytes = fat_.BytesPerCluster();
    std::memcpy(out, stream.unit.data() + (index % stream.unitClusters) * clusterBytes, clusterBytes);
}

void DataRecipes::Make(uint64_t first, uint32_t count, uint8_t* out) {
    const size_t clusterBytes = fat_.BytesPerCluster();
    for (uint32_t i = 0; i < count;) {
        const uint64_t recipe = first + i;
        if (KindOf(recipe) == kDirectoryKind) {
            makeDirectory_(FileOf(recipe), LowOf(recipe), out + i * clusterBytes);
            ++i;
            continue;
        }
        if (KindOf(recipe) == kStreamKind) {
            MakeStreamCluster(FileOf(recipe), LowOf(recipe), out + i * clusterBytes);
            ++i;
            continue;
        }
        // Consecutive slots of one file, up to where the slot number would
        // carry into the file's: one read.
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count - i, (uint64_t{1} << 32) - LowOf(recipe)));
        ReadSlots(files_[FileOf(recipe)], LowOf(recipe), n, out + i * clusterBytes);
        i += n;
    }
}

void DataRecipes::KeepSlot(const FileData* file, int64_t slot) {
    if (preserved_.count(slot))
        return;
    std::vector<uint8_t> bytes(fat_.BytesPerCluster());
    ReadSlots(file, slot, 1, bytes.data());
    preserved_.emplace(slot, std::move(bytes));
}

void DataRecipes::Preserve(const std::vector<CWriteJournal::Run>& runs,
                           const std::function<bool(uint32_t cluster)>& overwritten) {
    const auto written = [&](int64_t slot) {
        const int64_t cluster = fat_.FatNumber(slot);
        return cluster >= 0 && fat_.IsDataCluster(static_cast<uint64_t>(cluster)) &&
               overwritten(static_cast<uint32_t>(cluster));
    };
    uint32_t lastFile = kMaxFiles;
    uint64_t lastUnit = ~uint64_t{0};
    for (const CWriteJournal::Run& run : runs) {
        if (run.kind != CWriteJournal::kRecipe)
            continue;
        for (uint32_t i = 0; i < run.count; ++i) {
            const uint64_t recipe = run.recipe + i;
            if (KindOf(recipe) == kDirectoryKind)
                continue;
            const uint32_t file = FileOf(recipe);
            if (KindOf(recipe) == kSlotKind) {
                const int64_t slot = LowOf(recipe);
                if (fat_.FatNumber(slot) != run.cluster + i && written(slot))
                    KeepSlot(files_[file], slot);
                continue;
            }
            Stream& stream = StreamOf(file);
            const uint64_t unit = LowOf(recipe) / stream.unitClusters;
            if (file == lastFile && unit == lastUnit)
                continue;
            lastFile = file;
            lastUnit = unit;
            const uint64_t ratio = fat_.map.Ratio();
            for (const ntfs::UnitExtent& extent : stream.reader->Layout(unit).extents)
                for (uint64_t slot = extent.lcn * ratio; slot < (extent.lcn + extent.clusters) * ratio; ++slot)
                    if (written(static_cast<int64_t>(slot)))
                        KeepSlot(files_[file], static_cast<int64_t>(slot));
        }
    }
    if (!preserved_.empty())
        LogInfoA("%u source clusters that the conversion overwrites were read ahead",
                 static_cast<unsigned>(preserved_.size()));
}
