#include "engine/ntfs/FileNameValue.h"

#include "engine/ntfs/WriteLayout.h"

using namespace ntfs;

std::vector<uint8_t> MakeFileNameValue(const FileNameFields& fields, const std::u16string& name) {
    std::vector<uint8_t> value(kFnFixedSize + 2 * name.size(), 0);
    uint8_t* v = value.data();
    PutLe64(v + kFnParent, fields.parentReference);
    PutLe64(v + kFnCreationTime, fields.times.creation);
    PutLe64(v + kFnModificationTime, fields.times.modification);
    PutLe64(v + kFnMftChangeTime, fields.times.mftChange);
    PutLe64(v + kFnAccessTime, fields.times.access);
    PutLe64(v + kFnAllocatedSize, fields.allocatedSize);
    PutLe64(v + kFnDataSize, fields.dataSize);
    PutLe32(v + kFnFlags, fields.flags);
    v[kFnNameLength] = static_cast<uint8_t>(name.size());
    v[kFnNameSpace] = fields.nameSpace;
    for (size_t i = 0; i < name.size(); ++i)
        PutLe16(v + kFnName + 2 * i, name[i]);
    return value;
}

namespace {

int CompareUpper(const std::u16string& a, const std::u16string& b, const std::vector<uint16_t>& upcase) {
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i) {
        const uint16_t ua = upcase[a[i]];
        const uint16_t ub = upcase[b[i]];
        if (ua != ub)
            return ua < ub ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return 0;
}

}  // namespace

int CompareFileNames(const std::u16string& a, const std::u16string& b, const std::vector<uint16_t>& upcase) {
    const int upper = CompareUpper(a, b, upcase);
    if (upper != 0)
        return upper;
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool SameFileName(const std::u16string& a, const std::u16string& b, const std::vector<uint16_t>& upcase) {
    return CompareUpper(a, b, upcase) == 0;
}
