#pragma once
// NTFS on-disk structures as the reader uses them: field offsets, flags and
// masks, little-endian field access and a bounded view over disk bytes.
#include <cstddef>
#include <cstdint>

namespace ntfs {

// ---- little-endian fields (disk buffers are unaligned) -------------------

inline uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t Le64(const uint8_t* p) {
    return static_cast<uint64_t>(Le32(p)) | (static_cast<uint64_t>(Le32(p + 4)) << 32);
}
// Record numbers on disk are 48 bits, followed by a 16-bit sequence number.
inline uint64_t Le48(const uint8_t* p) {
    return static_cast<uint64_t>(Le32(p)) | (static_cast<uint64_t>(Le16(p + 4)) << 32);
}
inline void PutLe16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutLe32(uint8_t* p, uint32_t v) {
    PutLe16(p, static_cast<uint16_t>(v));
    PutLe16(p + 2, static_cast<uint16_t>(v >> 16));
}
inline void PutLe64(uint8_t* p, uint64_t v) {
    PutLe32(p, static_cast<uint32_t>(v));
    PutLe32(p + 4, static_cast<uint32_t>(v >> 32));
}

// ---- checked 64-bit arithmetic for offsets taken from disk ---------------

inline bool MulU64(uint64_t a, uint64_t b, uint64_t* product) {
    return !__builtin_mul_overflow(a, b, product);
}
inline bool AddU64(uint64_t a, uint64_t b, uint64_t* sum) { return !__builtin_add_overflow(a, b, sum); }

// ---- a bounded window over disk bytes -------------------------------------

// Every walk over on-disk structures asks Fits before it reads; the field
// readers give 0 for anything outside rather than reading past the end.
class ByteView {
public:
    ByteView() : data_(nullptr), size_(0) {}
    ByteView(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}

    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    bool Fits(uint64_t offset, uint64_t length) const {
        return offset <= size_ && length <= size_ - offset;
    }
    const uint8_t* At(uint64_t offset) const { return Fits(offset, 0) ? data_ + offset : nullptr; }
    ByteView Sub(uint64_t offset, uint64_t length) const {
        return Fits(offset, length) ? ByteView(data_ + offset, static_cast<size_t>(length)) : ByteView();
    }

    uint8_t U8(uint64_t offset) const { return Fits(offset, 1) ? data_[offset] : 0; }
    uint16_t U16(uint64_t offset) const { return Fits(offset, 2) ? Le16(data_ + offset) : 0; }
    uint32_t U32(uint64_t offset) const { return Fits(offset, 4) ? Le32(data_ + offset) : 0; }
    uint64_t U48(uint64_t offset) const { return Fits(offset, 6) ? Le48(data_ + offset) : 0; }
    uint64_t U64(uint64_t offset) const { return Fits(offset, 8) ? Le64(data_ + offset) : 0; }

private:
    const uint8_t* data_;
    size_t size_;
};

// ---- boot sector (sector 0) -----------------------------------------------

const uint32_t kBootOemId = 0x03;               // 8 bytes "NTFS    "
const uint32_t kBootBytesPerSector = 0x0B;      // u16
const uint32_t kBootSectorsPerCluster = 0x0D;   // u8
const uint32_t kBootTotalSectors = 0x28;        // u64, in its own sectors; the backup boot sector follows
const uint32_t kBootMftLcn = 0x30;              // u64
const uint32_t kBootClustersPerRecord = 0x40;   // s8: >0 clusters, else 2^-value bytes
const uint32_t kBootClustersPerIndexBlock = 0x44;  // s8, same rule
// Sectors per cluster: up to 0x80 the count itself; above, a negative power
// of two, 2^(256 - value) sectors (clusters of 128 KB and more on 512-byte
// sectors). 0 for a shift no cluster has.
inline uint32_t BootSectorsPerCluster(uint8_t value) {
    if (value <= 0x80)
        return value;
    const uint32_t shift = 256u - value;
    return shift < 31 ? uint32_t{1} << shift : 0;
}
// Windows makes NTFS clusters of up to 2 MB; a larger one is no volume of its.
const uint32_t kMaxClusterBytes = 2u * 1024 * 1024;
const char kNtfsOemId[] = "NTFS    ";
// Record and index block sizes beyond this are not NTFS and would only size
// absurd allocations.
const uint32_t kMaxStructureSize = 64 * 1024;
// File records and index blocks are read in whole 512-byte sectors and carry
// a header, a signature and an update sequence: nothing smaller holds them.
const uint32_t kMinStructureSize = 512;
// The update sequence guards every 512 bytes of a record or index block,
// whatever the volume's sector size: a 4096-byte record on a 4K-sector
// volume carries eight sequence words.
const uint32_t kUpdateSequenceStride = 512;

// ---- file record header -----------------------------------------------------

const uint32_t kRecordSignature = 0x00;       // "FILE"
const uint32_t kRecordUsaOffset = 0x04;       // u16
const uint32_t kRecordSequence = 0x10;        // u16, bumped when the record is reused
const uint32_t kRecordFirstAttribute = 0x14;  // u16
const uint32_t kRecordBaseRecord = 0x20;      // 48 bits: the base record of an extension record, else 0
const uint32_t kRecordFlags = 0x16;           // u16
const uint16_t kRecordInUse = 0x0001;
const uint16_t kRecordIsDirectory = 0x0002;

// ---- attribute header -------------------------------------------------------

const uint32_t kAttrType = 0x00;         // u32
const uint32_t kAttrLength = 0x04;       // u32, header included
const uint32_t kAttrNonResident = 0x08;  // u8
const uint32_t kAttrNameLength = 0x09;   // u8, UTF-16 units
const uint32_t kAttrNameOffset = 0x0A;   // u16, from the attribute start
const uint32_t kAttrFlags = 0x0C;        // u16
const uint16_t kAttrFlagCompressionMask = 0x00FF;  // any bit: the data is stored compressed
const uint16_t kAttrFlagEncrypted = 0x4000;
// resident part
const uint32_t kAttrValueLength = 0x10;  // u32
const uint32_t kAttrValueOffset = 0x14;  // u16
const uint32_t kResidentHeaderSize = 0x18;
// non-resident part
const uint32_t kAttrFirstVcn = 0x10;      // u64
const uint32_t kAttrLastVcn = 0x18;       // u64
const uint32_t kAttrRunListOffset = 0x20;  // u16
const uint32_t kAttrCompressionUnit = 0x22;  // u8: log2 of the clusters per compression unit
const uint32_t kAttrAllocatedSize = 0x28;  // u64
const uint32_t kAttrDataSize = 0x30;       // u64
const uint32_t kAttrInitializedSize = 0x38;  // u64: bytes past it read as zeros
const uint32_t kNonResidentHeaderSize = 0x38;
const uint32_t kAttrEnd = 0xFFFFFFFF;

// attribute types
const uint32_t kTypeStandardInformation = 0x10;
const uint32_t kTypeAttributeList = 0x20;
const uint32_t kTypeFileName = 0x30;
const uint32_t kTypeVolumeName = 0x60;
const uint32_t kTypeVolumeInformation = 0x70;
const uint32_t kTypeData = 0x80;
const uint32_t kTypeIndexRoot = 0x90;
const uint32_t kTypeIndexAllocation = 0xA0;
const uint32_t kTypeBitmap = 0xB0;
const uint32_t kTypeReparsePoint = 0xC0;

// A type slot is type / 16 - 1; a record keeps one attribute list per slot.
const int kSlotCount = 16;
const int kSlotStandardInformation = 0;
const int kSlotAttributeList = 1;
const int kSlotFileName = 2;
const int kSlotVolumeName = 5;
const int kSlotVolumeInformation = 6;
const int kSlotData = 7;
const int kSlotIndexRoot = 8;
const int kSlotIndexAllocation = 9;
const int kSlotBitmap = 10;
const int kSlotReparsePoint = 11;
inline uint32_t TypeSlot(uint32_t type) { return type / 16 - 1; }

// Attribute masks: bit s stands for type slot s.
const uint32_t kMaskVolumeRecord = 0x63;  // $STANDARD_INFORMATION $ATTRIBUTE_LIST $VOLUME_NAME $VOLUME_INFORMATION
const uint32_t kMaskMftRecord = 0x83;     // $STANDARD_INFORMATION $ATTRIBUTE_LIST $DATA
// Directories also need the $I30 $BITMAP (slot 10): it says which index
// blocks are in use, and free blocks keep stale entries of deleted files.
const uint32_t kMaskRootDirectory = 0x707;  // + $FILE_NAME $INDEX_ROOT $INDEX_ALLOCATION $BITMAP
// Members also need $DATA, and $REPARSE_POINT to refuse links.
const uint32_t kMaskScannedRecord = 0xF87;
const uint32_t kMaskAll = 0xFFFFFFFF;

// ---- $STANDARD_INFORMATION, $VOLUME_INFORMATION ------------------------------

const uint32_t kStdInfoCreationTime = 0x00;      // u64 FILETIME
const uint32_t kStdInfoModificationTime = 0x08;  // u64 FILETIME
const uint32_t kStdInfoAccessTime = 0x18;        // u64 FILETIME
const uint32_t kStdInfoFlags = 0x20;             // u32 file attribute flags
const uint32_t kStdInfoMinSize = 0x24;
const uint32_t kFileAttrReadOnly = 0x0001;
const uint32_t kFileAttrHidden = 0x0002;
const uint32_t kFileAttrSystem = 0x0004;
const uint32_t kFileAttrSparse = 0x0200;
const uint32_t kFileAttrReparsePoint = 0x0400;
const uint32_t kFileAttrCompressed = 0x0800;
const uint32_t kFileAttrEncrypted = 0x4000;
const uint32_t kFileAttrDirectory = 0x10000000;  // in $FILE_NAME flags

const uint32_t kVolInfoMajor = 0x08;
const uint32_t kVolInfoMinor = 0x09;
const uint32_t kVolInfoMinSize = 0x0A;
const uint32_t kVolInfoFlags = 0x0A;      // u16
const uint16_t kVolumeIsDirty = 0x0001;

// ---- $FILE_NAME value (also the key of a directory index entry) -------------

const uint32_t kFnParent = 0x00;           // 48-bit record + 16-bit sequence
const uint32_t kFnCreationTime = 0x08;
const uint32_t kFnModificationTime = 0x10;
const uint32_t kFnMftChangeTime = 0x18;
const uint32_t kFnAccessTime = 0x20;
const uint32_t kFnAllocatedSize = 0x28;
const uint32_t kFnDataSize = 0x30;
const uint32_t kFnFlags = 0x38;            // u32
const uint32_t kFnNameLength = 0x40;       // u8, UTF-16 units
const uint32_t kFnNameSpace = 0x41;        // u8
const uint32_t kFnName = 0x42;
const uint8_t kNameSpacePosix = 0;
const uint8_t kNameSpaceWin32 = 1;
const uint8_t kNameSpaceDos = 2;
const uint8_t kNameSpaceWin32AndDos = 3;

// ---- $INDEX_ROOT value, index blocks, index entries --------------------------

const uint32_t kRootIndexedType = 0x00;  // u32
const uint32_t kRootHeader = 0x10;       // index header inside the root value
const uint32_t kRootFlags = 0x1C;        // u8: 1 = more entries in index blocks
const uint32_t kRootMinSize = 0x20;
const uint8_t kRootHasBlocks = 1;

const uint32_t kBlockSignature = 0x00;  // "INDX"
const uint32_t kBlockUsaOffset = 0x04;  // u16
const uint32_t kBlockHeader = 0x18;     // index header inside the block

// index header, relative to its start
const uint32_t kHeaderEntriesOffset = 0x00;  // u32
const uint32_t kHeaderBytesInUse = 0x04;     // u32

const uint32_t kEntryRecord = 0x00;    // 48 bits
const uint32_t kEntrySequence = 0x06;  // u16
const uint32_t kEntryLength = 0x08;    // u16
const uint32_t kEntryKeyLength = 0x0A;  // u16
const uint32_t kEntryFlags = 0x0C;     // u8
const uint32_t kEntryKey = 0x10;
const uint8_t kEntryIsLast = 0x02;

// ---- $ATTRIBUTE_LIST entry ----------------------------------------------------

const uint32_t kListEntryType = 0x00;    // u32
const uint32_t kListEntryLength = 0x04;  // u16
const uint32_t kListEntryRecord = 0x10;  // 48 bits
const uint32_t kListEntryReadSize = 32;
const uint32_t kListEntryMinLength = 0x1A;  // the fields before the name
// NTFS never lets an attribute list grow beyond 256 KiB.
const uint64_t kMaxAttributeListSize = 256 * 1024;

// Record numbers are 64-bit in memory; all bits set means "none loaded".
const uint64_t kNoRecord = ~uint64_t{0};
// NTFS's own files and reserved records.
const uint64_t kFirstUserRecord = 16;

}  // namespace ntfs
