#pragma once
#include <cstdint>
#include <memory>

#include "common/SList.h"
#include "engine/ntfs/DataRun.h"
#include "engine/ntfs/Layout.h"

class CFileRecord;
class CVolumeDevice;

// One attribute of an MFT file record. The object views the attribute in its
// record's buffer (header), which outlives it.
class CAttrBase {
public:
    CAttrBase(uint8_t* header, uint32_t length, CFileRecord* record);
    CAttrBase(const CAttrBase&) = delete;
    CAttrBase& operator=(const CAttrBase&) = delete;
    virtual ~CAttrBase() {}

    virtual bool RunsValid() const = 0;
    // The stream's length; *allocated (if given) receives the space it takes.
    virtual uint64_t DataSize(uint64_t* allocated = nullptr) const = 0;
    // Reads up to length bytes from *offset; *delivered gets the count.
    virtual bool ReadBytes(const uint64_t* offset, void* destination, uint32_t length,
                           uint32_t* delivered) = 0;

    uint32_t Type() const { return View().U32(ntfs::kAttrType); }
    bool IsNonResident() const { return View().U8(ntfs::kAttrNonResident) != 0; }
    uint8_t NameLength() const { return View().U8(ntfs::kAttrNameLength); }
    // The name's UTF-16 bytes (NameLength units), checked to lie inside the
    // attribute by the factory.
    const uint8_t* Name() const { return View().At(View().U16(ntfs::kAttrNameOffset)); }
    bool HasName(const char16_t* name) const;
    bool SameName(const CAttrBase& other) const;
    // The whole attribute as it lies in the record.
    ntfs::ByteView View() const { return ntfs::ByteView(header, headerLength); }

    uint8_t* header;
    uint32_t headerLength;  // the attribute's length, inside the record buffer
    uint32_t clusterSize;
    uint32_t indexBlockSize;
    CVolumeDevice* device;
    CFileRecord* record;
};

class CAttrResident : public CAttrBase {
public:
    CAttrResident(uint8_t* header, uint32_t length, CFileRecord* record);

    bool RunsValid() const override { return true; }
    uint64_t DataSize(uint64_t* allocated = nullptr) const override;
    bool ReadBytes(const uint64_t* offset, void* destination, uint32_t length,
                   uint32_t* delivered) override;
    // Whether the value offset and length from disk lie inside the attribute.
    bool ValueInside() const;
    ntfs::ByteView ValueView() const { return ntfs::ByteView(value, valueLength); }

    uint8_t* value;
    uint32_t valueLength;
};

class CAttrNonResident : public CAttrBase {
public:
    CAttrNonResident(uint8_t* header, uint32_t length, CFileRecord* record);
    ~CAttrNonResident() override;

    bool RunsValid() const override { return runsValid; }
    uint64_t DataSize(uint64_t* allocated = nullptr) const override;
    bool ReadBytes(const uint64_t* offset, void* destination, uint32_t length,
                   uint32_t* delivered) override;

    uint64_t FirstVcn() const { return View().U64(ntfs::kAttrFirstVcn); }
    uint64_t LastVcn() const { return View().U64(ntfs::kAttrLastVcn); }
    void SetLastVcn(uint64_t vcn) { ntfs::PutLe64(header + ntfs::kAttrLastVcn, vcn); }

    // Reads count clusters from lcn (zeros for a sparse lcn).
    bool ReadClustersByLcn(int64_t lcn, uint64_t count, uint8_t* destination);
    // Reads count clusters from firstVcn through the runs; *bytesRead is a
    // whole number of clusters and may fall short where no run covers a VCN
    // or a read fails.
    bool ReadClustersByVcn(uint64_t firstVcn, uint64_t count, uint8_t* destination,
                           uint64_t destinationSize, uint64_t* bytesRead);

    CSList<tagDataRun_Entry> runs;
    bool runsValid;
    // One cluster for unaligned heads and partial tails; allocated on first use.
    std::unique_ptr<uint8_t[]> clusterBuffer;

private:
    uint8_t* ClusterBuffer();
};
