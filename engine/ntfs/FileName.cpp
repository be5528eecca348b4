/*
 * Decodes the name and times of a raw $FILE_NAME structure in place; a view without one yields
 * length 0 and zero times.
 */
#include "engine/ntfs/FileName.h"

#include "engine/ntfs/FileTime.h"

using namespace ntfs;

CFileName::CFileName(const uint8_t* fileName) : fileName(fileName) {}

bool CFileName::FitsIn(ByteView structure) {
    // The fixed part is checked first because the name length is read from it; 5 characters then
    // need 10 bytes from kFnName on.
    return structure.Fits(0, kFnName) &&
           structure.Fits(kFnName, 2u * structure.U8(kFnNameLength));
}

int CFileName::CopyName(wchar_t* destination) const {
    const int length = StoredNameLength();
    if (length == 0)
        return 0;
    for (int i = 0; i < length; ++i)
        destination[i] = static_cast<wchar_t>(Le16(fileName + kFnName + 2 * i));
    destination[length] = 0;
    return length;
}

void CFileName::GetTimes(uint64_t* modification, uint64_t* creation, uint64_t* access) const {
    const auto local = [this](uint32_t field) {
        return fileName ? FileTimeToLocal(Le64(fileName + field)) : 0;
    };
    *modification = local(kFnModificationTime);
    if (creation)
        *creation = local(kFnCreationTime);
    if (access)
        *access = local(kFnAccessTime);
}
