#pragma once
// NTFS 3.1 structures as the writer lays them down, beside the reader's
// Layout.h: the fields it fills that the reader never needs.
#include <cstdint>

#include "engine/ntfs/Layout.h"

namespace ntfs {

// Attributes, index entries and their values start on 8-byte boundaries.
inline uint64_t Align8(uint64_t value) { return (value + 7) & ~uint64_t{7}; }
// Bitmaps ($MFT's, an index's) come in whole 8-byte words: one bit per item.
inline uint64_t BitmapBytes(uint64_t items) { return Align8((items + 7) / 8); }

// ---- file record header ------------------------------------------------------
const uint32_t kRecordUsaCount = 0x06;        // u16: one sequence word plus one per 512 bytes
const uint32_t kRecordLinkCount = 0x12;       // u16: $FILE_NAME attributes that index entries point at
const uint32_t kRecordBytesInUse = 0x18;      // u32
const uint32_t kRecordBytesAllocated = 0x1C;  // u32
const uint32_t kRecordNextInstance = 0x28;    // u16
const uint32_t kRecordNumberField = 0x2C;     // u32, NTFS 3.1
const uint32_t kRecordUsa = 0x30;
const uint16_t kRecordIsViewIndex = 0x0008;   // carries indexes other than $I30
const uint16_t kRecordInExtend = 0x0004;

// ---- attribute headers -----------------------------------------------------------
const uint32_t kAttrInstance = 0x0E;           // u16, unique within the record
const uint32_t kAttrIndexedFlag = 0x16;        // u8, resident: 1 for a $FILE_NAME an index refers to
const uint32_t kNonResidentRunsStart = 0x40;   // name, then run list, after the uncompressed header
const uint32_t kTypeSecurityDescriptor = 0x50;

// ---- values -----------------------------------------------------------------------
const uint32_t kStdInfoSize = 0x48;            // NTFS 3.x form with security id and USN
const uint32_t kStdInfoMftChangeTime = 0x10;
const uint32_t kStdInfoOwnerId = 0x30;
const uint32_t kStdInfoSecurityId = 0x34;
const uint32_t kFileAttrArchive = 0x0020;
const uint32_t kFileAttrNormal = 0x0080;
const uint32_t kFileAttrViewIndex = 0x20000000;  // in $FILE_NAME flags of $Secure, $Quota, ...
const uint32_t kFnFixedSize = kFnName;  // the name follows the fixed part
const uint32_t kVolInfoSize = 0x0C;

// ---- index root, blocks and entries ---------------------------------------------
const uint32_t kRootCollation = 0x04;          // u32
const uint32_t kRootBlockSize = 0x08;          // u32, bytes per index block
const uint32_t kRootClustersPerBlock = 0x0C;   // u8
const uint32_t kHeaderAllocated = 0x08;        // u32, in the index header
const uint32_t kHeaderFlags = 0x0C;            // u8: 1 = entries point at child blocks
const uint32_t kIndexHeaderSize = 0x10;
const uint8_t kHeaderHasChildren = 0x01;
const uint32_t kBlockUsaCount = 0x06;
const uint32_t kBlockVcn = 0x10;               // u64
const uint32_t kBlockUsa = 0x28;
const uint32_t kEntryHeaderSize = kEntryKey;  // the key follows the header
const uint32_t kEntryDataOffset = 0x00;        // u16, view indexes: where the data follows the key
const uint32_t kEntryDataLength = 0x02;        // u16
const uint8_t kEntryHasChild = 0x01;
const uint32_t kIndexBlockSize = 4096;

const uint32_t kCollationFileName = 0x01;
const uint32_t kCollationUlong = 0x10;
const uint32_t kCollationSid = 0x11;
const uint32_t kCollationSecurityHash = 0x12;
const uint32_t kCollationUlongs = 0x13;

// ---- well-known records -------------------------------------------------------------
const uint64_t kRecordMft = 0;
const uint64_t kRecordMftMirr = 1;
const uint64_t kRecordLogFile = 2;
const uint64_t kRecordVolume = 3;
const uint64_t kRecordAttrDef = 4;
const uint64_t kRecordRoot = 5;
const uint64_t kRecordBitmap = 6;
const uint64_t kRecordBoot = 7;
const uint64_t kRecordBadClus = 8;
const uint64_t kRecordSecure = 9;
const uint64_t kRecordUpCase = 10;
const uint64_t kRecordExtend = 11;
const uint64_t kRecordQuota = 24;
const uint64_t kRecordObjId = 25;
const uint64_t kRecordReparse = 26;
// Records 12 to 23 and 27 to 63 stay free for NTFS's own later use.
const uint64_t kFirstItemRecord = 64;

const uint32_t kBootFileBytes = 8192;   // $Boot: the boot sector and the loader area after it
const uint32_t kMirrorRecords = 4;      // $MFTMirr keeps the first four records
const uint32_t kSecurityIdFirst = 0x100;
const uint32_t kOwnerIdFirst = 0x100;
const uint32_t kSdsMirrorStride = 0x40000;  // $SDS keeps each 256 KiB block twice, one after the other

}  // namespace ntfs
