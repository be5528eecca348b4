#include "engine/ntfs/AttrBase.h"

#include <cstring>

#include "engine/ntfs/FileRecord.h"
#include "engine/ntfs/NTFSVolume.h"
#include "engine/volume/VolumeDevice.h"
#include "process/Log.h"

using namespace ntfs;

CAttrBase::CAttrBase(uint8_t* header, uint32_t length, CFileRecord* record)
    : header(header),
      headerLength(length),
      clusterSize(record->volume->clusterSize),
      indexBlockSize(record->volume->indexBlockSize),
      device(record->volume->device),
      record(record) {}

bool CAttrBase::HasName(const char16_t* name) const {
    const uint8_t* bytes = Name();
    size_t length = 0;
    while (name[length])
        ++length;
    if (NameLength() != length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        if (Le16(bytes + 2 * i) != name[i])
            return false;
    }
    return true;
}

bool CAttrBase::SameName(const CAttrBase& other) const {
    if (NameLength() != other.NameLength())
        return false;
    return NameLength() == 0 || std::memcmp(Name(), other.Name(), 2u * NameLength()) == 0;
}

// ---- resident ----------------------------------------------------------------

CAttrResident::CAttrResident(uint8_t* header, uint32_t length, CFileRecord* record)
    : CAttrBase(header, length, record), value(nullptr), valueLength(0) {
    if (ValueInside()) {
        value = header + View().U16(kAttrValueOffset);
        valueLength = View().U32(kAttrValueLength);
    }
}

bool CAttrResident::ValueInside() const {
    return View().Fits(View().U16(kAttrValueOffset), View().U32(kAttrValueLength));
}

uint64_t CAttrResident::DataSize(uint64_t* allocated) const {
    if (allocated)
        *allocated = valueLength;
    return valueLength;
}

bool CAttrResident::ReadBytes(const uint64_t* offset, void* destination, uint32_t length,
                              uint32_t* delivered) {
    *delivered = 0;
    if (length == 0)
        return true;
    const uint32_t start = static_cast<uint32_t>(*offset);
    if (start >= valueLength)
        return false;
    const uint32_t count = length < valueLength - start ? length : valueLength - start;
    std::memcpy(destination, value + start, count);
    *delivered = count;
    return true;
}

// ---- non-resident --------------------------------------------------------------

CAttrNonResident::CAttrNonResident(uint8_t* header, uint32_t length, CFileRecord* record)
    : CAttrBase(header, length, record), runsValid(false) {
    runsValid = DecodeRunList(View(), runs);
}

CAttrNonResident::~CAttrNonResident() { runs.RemoveAll(); }

uint64_t CAttrNonResident::DataSize(uint64_t* allocated) const {
    if (allocated)
        *allocated = View().U64(kAttrAllocatedSize);
    return View().U64(kAttrDataSize);
}

uint8_t* CAttrNonResident::ClusterBuffer() {
    if (!clusterBuffer)
        clusterBuffer.reset(new uint8_t[clusterSize]);
    return clusterBuffer.get();
}

bool CAttrNonResident::ReadClustersByLcn(int64_t lcn, uint64_t count, uint8_t* destination) {
    uint64_t bytes;
    if (!MulU64(count, clusterSize, &bytes))
        return false;
    if (lcn == kSparseLcn) {
        std::memset(destination, 0, static_cast<size_t>(bytes));
        return true;
    }
    uint64_t byteOffset;
    if (lcn < 0 || !MulU64(static_cast<uint64_t>(lcn), clusterSize, &byteOffset) ||
        !device->ReadSectors(destination, byteOffset / CVolumeDevice::kSectorSize,
                             bytes / CVolumeDevice::kSectorSize)) {
        LogErrorA("Cannot read cluster with LCN %I64d\n", lcn);
        return false;
    }
    return true;
}

bool CAttrNonResident::ReadClustersByVcn(uint64_t firstVcn, uint64_t count, uint8_t* destination,
                                         uint64_t destinationSize, uint64_t* bytesRead) {
    *bytesRead = 0;
    const uint64_t clusterCount = LastVcn() - FirstVcn() + 1;
    uint64_t end, bytesWanted;
    if (!AddU64(firstVcn, count, &end) || end > clusterCount ||
        !MulU64(count, clusterSize, &bytesWanted) || destinationSize < bytesWanted)
        return false;
    uint64_t vcn = firstVcn;
    uint64_t remaining = count;
    uint64_t delivered = 0;
    for (CSList<tagDataRun_Entry>::Node* node = runs.head; node && remaining > 0; node = node->next) {
        const tagDataRun_Entry& run = *node->item;
        if (vcn < run.vcnFirst || vcn > run.vcnLast)
            continue;
        const uint64_t inRun = run.vcnLast - vcn + 1;
        const uint64_t take = remaining < inRun ? remaining : inRun;
        const int64_t lcn = run.runLcn == kSparseLcn
                                ? kSparseLcn
                                : static_cast<int64_t>(static_cast<uint64_t>(run.runLcn) + (vcn - run.vcnFirst));
        if (!ReadClustersByLcn(lcn, take, destination))
            break;
        destination += take * clusterSize;
        vcn += take;
        delivered += take;
        remaining -= take;
    }
    *bytesRead = delivered * clusterSize;
    return true;
}

bool CAttrNonResident::ReadBytes(const uint64_t* offset, void* destination, uint32_t length,
                                 uint32_t* delivered) {
    *delivered = 0;
    if (length == 0)
        return true;
    const uint64_t dataSize = DataSize();
    uint64_t position = *offset;
    if (position > dataSize || clusterSize == 0)
        return false;
    if (length > dataSize - position)
        length = static_cast<uint32_t>(dataSize - position);
    if (length == 0)
        return true;
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t vcn = position / clusterSize;
    const uint32_t skip = static_cast<uint32_t>(position % clusterSize);
    uint64_t bytesRead;
    if (skip != 0) {
        if (!ReadClustersByVcn(vcn, 1, ClusterBuffer(), clusterSize, &bytesRead) ||
            bytesRead != clusterSize)
            return false;
        const uint32_t part = length < clusterSize - skip ? length : clusterSize - skip;
        std::memcpy(out, clusterBuffer.get() + skip, part);
        out += part;
        length -= part;
        *delivered += part;
        ++vcn;
        if (length == 0)
            return true;
    }
    const uint64_t wholeClusters = length / clusterSize;
    if (wholeClusters > 0) {
        const uint64_t wholeBytes = wholeClusters * clusterSize;
        if (!ReadClustersByVcn(vcn, wholeClusters, out, wholeBytes, &bytesRead) ||
            bytesRead != wholeBytes)
            return false;
        out += wholeBytes;
        length -= static_cast<uint32_t>(wholeBytes);
        *delivered += static_cast<uint32_t>(wholeBytes);
        vcn += wholeClusters;
        if (length == 0)
            return true;
    }
    if (!ReadClustersByVcn(vcn, 1, ClusterBuffer(), clusterSize, &bytesRead) ||
        bytesRead != clusterSize)
        return false;
    std::memcpy(out, clusterBuffer.get(), length);
    *delivered += length;
    return true;
}
