#pragma once
#include <cstdint>
#include <vector>

namespace ntfs {
// $UpCase maps every UTF-16 code unit; directory indexes sort by it.
const uint32_t kUpCaseCharacters = 65536;
}

// The $UpCase table a new volume gets (one entry per UTF-16 code unit).
std::vector<uint16_t> BuildUpCaseTable();
