#include "engine/ntfs/SecurityData.h"

#include "engine/ntfs/IndexBuilder.h"
#include "engine/ntfs/WriteLayout.h"

using namespace ntfs;

namespace {

// S-1-1-0 (Everyone) and S-1-5-32-544 (BUILTIN\Administrators).
const uint8_t kSidEveryone[] = {1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
const uint8_t kSidAdministrators[] = {1, 2, 0, 0, 0, 0, 0, 5, 0x20, 0, 0, 0, 0x20, 2, 0, 0};

const uint16_t kSelfRelativeWithDacl = 0x8004;
const uint8_t kAceAllow = 0;
const uint8_t kAceInheritToObjectsAndContainers = 0x03;
const uint32_t kFullControl = 0x001F01FF;
const uint32_t kSdsHeaderSize = 0x14;
const uint32_t kQuotaVersion = 2;
const uint32_t kQuotaDefaultLimits = 1;
const uint32_t kQuotaOwnerSystem = 1;  // the owner id NTFS keeps for itself

void Append(std::vector<uint8_t>& out, const uint8_t* bytes, size_t length) {
    out.insert(out.end(), bytes, bytes + length);
}
void Append16(std::vector<uint8_t>& out, uint16_t v) { out.push_back(v & 0xFF); out.push_back(v >> 8); }
void Append32(std::vector<uint8_t>& out, uint32_t v) { Append16(out, v & 0xFFFF); Append16(out, v >> 16); }
void Append64(std::vector<uint8_t>& out, uint64_t v) { Append32(out, static_cast<uint32_t>(v)); Append32(out, v >> 32); }

// The hash $SDH is keyed on: every 32-bit word, added after a 3-bit rotation.
uint32_t DescriptorHash(const std::vector<uint8_t>& descriptor) {
    uint32_t hash = 0;
    for (size_t i = 0; i + 4 <= descriptor.size(); i += 4)
        hash = Le32(descriptor.data() + i) + ((hash << 3) | (hash >> 29));
    return hash;
}

// What $SDH and $SII keep about the descriptor: hash, id, offset and length in $SDS.
std::vector<uint8_t> SdsHeader() {
    const std::vector<uint8_t> descriptor = DefaultSecurityDescriptor();
    std::vector<uint8_t> header;
    Append32(header, DescriptorHash(descriptor));
    Append32(header, kSecurityIdFirst);
    Append64(header, 0);
    Append32(header, static_cast<uint32_t>(kSdsHeaderSize + descriptor.size()));
    return header;
}

}  // namespace

std::vector<uint8_t> DefaultSecurityDescriptor() {
    const uint32_t aceSize = 8 + sizeof(kSidEveryone);
    const uint32_t aclSize = 8 + aceSize;
    const uint32_t daclOffset = 0x14;
    const uint32_t ownerOffset = daclOffset + aclSize;
    const uint32_t groupOffset = ownerOffset + sizeof(kSidAdministrators);
    std::vector<uint8_t> sd;
    sd.push_back(1);  // revision
    sd.push_back(0);
    Append16(sd, kSelfRelativeWithDacl);
    Append32(sd, ownerOffset);
    Append32(sd, groupOffset);
    Append32(sd, 0);  // no SACL
    Append32(sd, daclOffset);
    sd.push_back(2);  // ACL revision
    sd.push_back(0);
    Append16(sd, static_cast<uint16_t>(aclSize));
    Append16(sd, 1);  // one ACE
    Append16(sd, 0);
    sd.push_back(kAceAllow);
    sd.push_back(kAceInheritToObjectsAndContainers);
    Append16(sd, static_cast<uint16_t>(aceSize));
    Append32(sd, kFullControl);
    Append(sd, kSidEveryone, sizeof(kSidEveryone));
    Append(sd, kSidAdministrators, sizeof(kSidAdministrators));
    Append(sd, kSidAdministrators, sizeof(kSidAdministrators));
    return sd;
}

std::vector<uint8_t> SecureDescriptorStream() {
    std::vector<uint8_t> entry = SdsHeader();
    const std::vector<uint8_t> descriptor = DefaultSecurityDescriptor();
    Append(entry, descriptor.data(), descriptor.size());
    std::vector<uint8_t> stream = entry;
    stream.resize(kSdsMirrorStride, 0);
    stream.insert(stream.end(), entry.begin(), entry.end());
    return stream;
}

std::vector<uint8_t> SecureHashEntry() {
    const std::vector<uint8_t> header = SdsHeader();
    const std::vector<uint8_t> key(header.begin(), header.begin() + 8);
    std::vector<uint8_t> entry = MakeViewIndexEntry(key, header);
    // NTFS pads these entries with "II" rather than zeros.
    const size_t pad = kEntryHeaderSize + key.size() + header.size();
    if (pad + 4 <= entry.size()) {
        entry[pad] = 'I';
        entry[pad + 2] = 'I';
    }
    return entry;
}

std::vector<uint8_t> SecureIdEntry() {
    const std::vector<uint8_t> header = SdsHeader();
    const std::vector<uint8_t> key(header.begin() + 4, header.begin() + 8);
    return MakeViewIndexEntry(key, header);
}

std::vector<uint8_t> QuotaOwnerEntry() {
    std::vector<uint8_t> key(kSidAdministrators, kSidAdministrators + sizeof(kSidAdministrators));
    std::vector<uint8_t> data;
    Append32(data, kOwnerIdFirst);
    return MakeViewIndexEntry(key, data);
}

std::vector<std::vector<uint8_t>> QuotaEntries(uint64_t changeTime) {
    std::vector<std::vector<uint8_t>> entries;
    for (uint32_t owner : {kQuotaOwnerSystem, kOwnerIdFirst}) {
        std::vector<uint8_t> key;
        Append32(key, owner);
        std::vector<uint8_t> data;
        Append32(data, kQuotaVersion);
        Append32(data, kQuotaDefaultLimits);
        Append64(data, 0);           // bytes charged
        Append64(data, changeTime);
        Append64(data, ~uint64_t{0});  // no warning limit
        Append64(data, ~uint64_t{0});  // no hard limit
        Append64(data, 0);           // never exceeded
        if (owner == kOwnerIdFirst)
            Append(data, kSidAdministrators, sizeof(kSidAdministrators));
        entries.push_back(MakeViewIndexEntry(key, data));
    }
    return entries;
}
