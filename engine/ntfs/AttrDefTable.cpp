/*
 * Builds the contents of the NTFS attribute definition table in memory. AttrDefStream starts from
 * a zeroed buffer and writes each row of kDefinitions into its own 160-byte slot, in table order.
 */
#include "engine/ntfs/AttrDefTable.h"

#include "engine/ntfs/Layout.h"

using namespace ntfs;

namespace {

const uint32_t kDefinitionSize = 160;
// Room for 16 definitions of 160 bytes. The 15 rows below fill 2400, and the last slot stays zero;
// more than 16 rows would run past the buffer.
const uint32_t kStreamSize = 2560;
const uint32_t kNameUnits = 64;
// Definition flags.
const uint32_t kIndexable = 0x02;
const uint32_t kAlwaysResident = 0x40;
const uint32_t kMayBeNonResident = 0x80;
// Stored as a 64-bit value with all bits set.
const int64_t kNoLimit = -1;

struct Definition {
    const char* name;
    uint32_t type;
    uint32_t flags;
    int64_t minSize;
    int64_t maxSize;
};

const Definition kDefinitions[] = {
    {"$STANDARD_INFORMATION", 0x10, kAlwaysResident, 48, 72},
    {"$ATTRIBUTE_LIST", 0x20, kMayBeNonResident, 0, kNoLimit},
    {"$FILE_NAME", 0x30, kAlwaysResident | kIndexable, 68, 578},
    {"$OBJECT_ID", 0x40, kAlwaysResident, 0, 256},
    {"$SECURITY_DESCRIPTOR", 0x50, kMayBeNonResident, 0, kNoLimit},
    {"$VOLUME_NAME", 0x60, kAlwaysResident, 2, 256},
    {"$VOLUME_INFORMATION", 0x70, kAlwaysResident, 12, 12},
    {"$DATA", 0x80, 0, 0, kNoLimit},
    {"$INDEX_ROOT", 0x90, kAlwaysResident, 0, kNoLimit},
    {"$INDEX_ALLOCATION", 0xA0, kMayBeNonResident, 0, kNoLimit},
    {"$BITMAP", 0xB0, kMayBeNonResident, 0, kNoLimit},
    {"$REPARSE_POINT", 0xC0, kMayBeNonResident, 0, 16384},
    {"$EA_INFORMATION", 0xD0, kAlwaysResident, 8, 8},
    {"$EA", 0xE0, 0, 0, 65536},
    {"$LOGGED_UTILITY_STREAM", 0x100, kMayBeNonResident, 0, 65536},
};

}  // namespace

std::vector<uint8_t> AttrDefStream() {
    std::vector<uint8_t> stream(kStreamSize, 0);
    uint32_t offset = 0;
    for (const Definition& d : kDefinitions) {
        uint8_t* at = stream.data() + offset;
        // Widens each character to a 16-bit unit. The name field is 64 units, or 128 bytes, and so
        // ends at 0x80, where the type follows; the rest of it stays zero.
        for (uint32_t i = 0; d.name[i] && i < kNameUnits; ++i)
            PutLe16(at + 2 * i, static_cast<uint8_t>(d.name[i]));
        PutLe32(at + 0x80, d.type);
        PutLe32(at + 0x8C, d.flags);
        PutLe64(at + 0x90, static_cast<uint64_t>(d.minSize));
        PutLe64(at + 0x98, static_cast<uint64_t>(d.maxSize));
        offset += kDefinitionSize;
    }
    return stream;
}
