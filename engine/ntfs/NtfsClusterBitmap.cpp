/*
 * Loads $Bitmap's data into memory in pieces of at most 64 KiB and counts its clear bits. The old
 * bits are dropped first and the new ones swapped in only after the last piece, so a failed read
 * leaves no clusters known and none free.
 */
#include "engine/ntfs/NtfsClusterBitmap.h"

#include "engine/ntfs/AttrBase.h"
#include "engine/ntfs/FileRecord.h"
#include "engine/ntfs/Layout.h"
#include "engine/ntfs/NTFSVolume.h"

namespace {

const uint64_t kBitmapRecord = 6;
const uint32_t kBitmapChunk = 64 * 1024;

}  // namespace

bool NtfsClusterBitmap::Read(CNTFSVolume* volume, uint64_t clusterCount) {
    bits_.clear();
    clusters_ = 0;
    CFileRecord record(volume);
    if (!record.Load(kBitmapRecord))
        return false;
    record.attrMask = ntfs::kMaskMftRecord;
    if (!record.ParseAttributes())
        return false;
    CAttrBase* bitmap = record.UnnamedData();
    if (!bitmap)
        return false;
    // Rounded up to whole bytes: 10 clusters need 2 bytes, and the 6 spare bits stay outside
    // clusters_.
    const uint64_t wanted = (clusterCount + 7) / 8;
    const uint64_t bytes = bitmap->DataSize() < wanted ? bitmap->DataSize() : wanted;
    std::vector<uint8_t> bits(static_cast<size_t>(bytes));
    for (uint64_t offset = 0; offset < bytes;) {
        const uint32_t want = static_cast<uint32_t>(bytes - offset < kBitmapChunk ? bytes - offset : kBitmapChunk);
        uint32_t delivered = 0;
        // A short read is continued from where it stopped; one that delivers nothing would loop
        // forever, so it fails.
        if (!bitmap->ReadBytes(&offset, bits.data() + offset, want, &delivered) || delivered == 0)
            return false;
        offset += delivered;
    }
    bits_.swap(bits);
    // A bitmap shorter than asked for limits the count to the bits it has.
    clusters_ = bytes * 8 < clusterCount ? bytes * 8 : clusterCount;
    return true;
}

uint64_t NtfsClusterBitmap::CountFree() const {
    uint64_t free = 0;
    for (uint64_t lcn = 0; lcn < clusters_; ++lcn)
        free += !InUse(static_cast<int64_t>(lcn));
    return free;
}
