#pragma once
#include <cstdint>

#include "engine/ntfs/Layout.h"

// A view of a $FILE_NAME structure: the value of a $FILE_NAME attribute or
// the key of a directory index entry. The caller checks that the structure
// and its name lie inside the buffer before pointing a CFileName at it.
class CFileName {
public:
    explicit CFileName(const uint8_t* fileName = nullptr);
    CFileName(const CFileName&) = delete;
    CFileName& operator=(const CFileName&) = delete;
    virtual ~CFileName() {}

    // Whether a $FILE_NAME structure, name included, fits into size bytes.
    static bool FitsIn(ntfs::ByteView structure);

    // Copies the name and a terminator into destination (at least 256
    // characters); returns the length, 0 (nothing copied) when there is none.
    int CopyName(wchar_t* destination) const;
    // Local times (FILETIME units); creation and access may be null.
    void GetTimes(uint64_t* modification, uint64_t* creation, uint64_t* access) const;

    uint8_t NameSpace() const { return fileName ? fileName[ntfs::kFnNameSpace] : 0; }
    uint8_t StoredNameLength() const { return fileName ? fileName[ntfs::kFnNameLength] : 0; }
    uint32_t Flags() const { return fileName ? ntfs::Le32(fileName + ntfs::kFnFlags) : 0; }
    uint64_t ParentRecord() const { return fileName ? ntfs::Le48(fileName + ntfs::kFnParent) : ntfs::kNoRecord; }

    const uint8_t* fileName;  // not owned; null when there is none
};
