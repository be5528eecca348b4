#pragma once
// Byte-level builders for NTFS structures and a small in-memory volume that
// the reader can be pointed at.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/volume/VolumeDevice.h"

typedef std::vector<uint8_t> Bytes;

// A device over an image in memory; chosen sectors can be made to fail.
class MemoryDevice : public CVolumeDevice {
public:
    explicit MemoryDevice(Bytes* image) : image_(image) {}
    bool ReadSectors(void* buffer, uint64_t firstSector, uint64_t count) override;
    bool WriteSectors(const void*, uint64_t, uint64_t) override { return false; }
    int64_t QuerySectorCount() override { return static_cast<int64_t>(image_->size() / kSectorSize); }

    std::set<uint64_t> failingSectors;
    int reads = 0;
    uint64_t sectorsRead = 0;  // by the reads that succeeded

private:
    Bytes* image_;
};

void PutU16(Bytes& b, size_t at, uint16_t v);
void PutU32(Bytes& b, size_t at, uint32_t v);
void PutU64(Bytes& b, size_t at, uint64_t v);
void Append(Bytes& to, const Bytes& from);

// ---- attributes --------------------------------------------------------------

Bytes ResidentAttr(uint32_t type, const Bytes& value, const std::u16string& name = u"");
Bytes NonResidentAttr(uint32_t type, const Bytes& runList, uint64_t firstVcn, uint64_t lastVcn,
                      uint64_t dataSize, const std::u16string& name = u"");
Bytes StdInfoValue(uint32_t flags, uint64_t modification = 0);
Bytes FileNameValue(const std::u16string& name, uint8_t nameSpace, uint64_t parent = 5,
                    uint32_t flags = 0, uint64_t time = 0x01D0000000000000ULL);
Bytes VolumeInfoValue(uint8_t major, uint8_t minor);
// One index entry: record number, sequence, key (a $FILE_NAME value or none).
Bytes IndexEntry(uint64_t record, uint16_t sequence, const Bytes& key, bool last = false);
Bytes LastEntry();
// $INDEX_ROOT value over $FILE_NAME with the given entries (already ended).
Bytes IndexRootValue(const Bytes& entries, uint8_t flags, uint32_t indexedType = 0x30);
Bytes AttrListEntry(uint32_t type, uint64_t record, uint64_t firstVcn = 0, uint16_t length = 32);

// ---- records and blocks ------------------------------------------------------

const uint32_t kRecordSize = 1024;
const uint32_t kBlockSize = 4096;
const uint32_t kClusterSize = 4096;

// A file record of kRecordSize bytes holding attrs (each already built), with
// the end marker and the update sequence applied (sector ends replaced).
Bytes FileRecordBytes(const std::vector<Bytes>& attrs, uint16_t flags = 1, uint16_t sequence = 1);
// An "INDX" block of kBlockSize bytes with the update sequence applied.
Bytes IndexBlockBytes(const Bytes& entries);
// Puts usn into each sector end and saves the originals into the array.
void ProtectWithFixups(Bytes& buffer, uint32_t usaOffset, uint32_t stride, uint16_t usn);

// ---- a whole volume ----------------------------------------------------------

// 4096-byte clusters, 1024-byte records, MFT at LCN 4 with room for 64
// records (clusters 4 to 19), $Volume version 3.1, an empty root directory.
// Data clusters from kFirstFreeLcn on are free for the tests.
class TestVolume {
public:
    static const uint64_t kMftLcn = 4;
    static const uint64_t kMftRecords = 64;
    static const uint64_t kFirstFreeLcn = 32;

    TestVolume();
    void PutRecord(uint64_t number, const Bytes& record);
    void PutClusters(uint64_t lcn, const Bytes& data);
    // The root directory (record 5) with these entries in its $INDEX_ROOT.
    void PutRoot(const Bytes& entries);
    // A file record named name in the root, with extra attributes.
    Bytes FileRecord(const std::u16string& name, const std::vector<Bytes>& extra, uint16_t flags = 1);

    Bytes image;
    MemoryDevice device{&image};
};
