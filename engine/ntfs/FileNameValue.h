#pragma once
// The $FILE_NAME value of a new record (also the key of its index entries)
// and the order directory indexes keep names in.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ntfs/WriteInput.h"

struct FileNameFields {
    uint64_t parentReference;
    ntfs::WriteTimes times;
    uint64_t allocatedSize;
    uint64_t dataSize;
    uint32_t flags;  // file attributes, plus the directory or view-index bit
    uint8_t nameSpace;
};

std::vector<uint8_t> MakeFileNameValue(const FileNameFields& fields, const std::u16string& name);

// $UpCase collation: names compare unit by unit after upper-casing, the
// shorter first on a common prefix; names equal that way compare as stored.
int CompareFileNames(const std::u16string& a, const std::u16string& b, const std::vector<uint16_t>& upcase);
bool SameFileName(const std::u16string& a, const std::u16string& b, const std::vector<uint16_t>& upcase);
