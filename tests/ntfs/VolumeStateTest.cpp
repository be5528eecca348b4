// Whether $LogFile says Windows has finished with the volume.
#include <gtest/gtest.h>

#include "engine/ntfs/VolumeState.h"
#include "tests/ntfs/NtfsImage.h"

namespace {

const uint32_t kPageSize = 4096;
const uint16_t kClientInUse = 0;
const uint16_t kNoClient = 0xFFFF;
const uint16_t kCleanFlag = 0x0002;

// A restart page as Windows writes it: "RSTR", the update sequence array at
// 0x1E, the page sizes, and the restart area at 0x30 with its current LSN,
// the first client in use and the flags.
Bytes RestartPage(uint64_t lsn, uint16_t clientInUse, uint16_t flags, const char* magic = "RSTR") {
    Bytes page(kPageSize, 0);
    std::copy(magic, magic + 4, page.begin());
    PutU16(page, 0x04, 0x1E);
    PutU16(page, 0x06, kPageSize / 512 + 1);
    PutU32(page, 0x10, kPageSize);
    PutU32(page, 0x14, kPageSize);
    PutU16(page, 0x18, 0x30);
    PutU64(page, 0x30, lsn);
    PutU16(page, 0x38, 1);
    PutU16(page, 0x3A, kNoClient);
    PutU16(page, 0x3C, clientInUse);
    PutU16(page, 0x3E, flags);
    ProtectWithFixups(page, 0x1E, 512, 3);
    return page;
}

Bytes Log(const Bytes& first, const Bytes& second) {
    Bytes log = first;
    Append(log, second);
    log.resize(8 * kPageSize, 0xFF);
    return log;
}

TEST(VolumeStateTest, LogFileRestartPages) {
    Bytes torn = RestartPage(9, kClientInUse, 0);
    PutU16(torn, 1022, 0xBEEF);  // a sector that was not written whole
    const struct {
        const char* why;
        Bytes log;
        bool clean;
    } kCases[] = {
        {"all 0xFF, as mkntfs leaves it", Bytes(8 * kPageSize, 0xFF), true},
        {"no client in use", Log(RestartPage(5, kNoClient, 0), RestartPage(4, kNoClient, 0)), true},
        {"the clean flag with a client", Log(RestartPage(5, kClientInUse, kCleanFlag), RestartPage(4, kClientInUse, kCleanFlag)), true},
        {"a client in use, not clean", Log(RestartPage(5, kClientInUse, 0), RestartPage(4, kClientInUse, 0)), false},
        {"the newer page decides: clean", Log(RestartPage(4, kClientInUse, 0), RestartPage(5, kNoClient, 0)), true},
        {"the newer page decides: not clean", Log(RestartPage(5, kClientInUse, 0), RestartPage(4, kNoClient, 0)), false},
        {"chkdsk's magic is a restart page too", Log(RestartPage(5, kClientInUse, 0, "CHKD"), Bytes()), false},
        {"a torn first page leaves the second", Log(torn, RestartPage(4, kNoClient, 0)), true},
        {"a torn first page, a second not clean", Log(torn, RestartPage(4, kClientInUse, 0)), false},
        {"no restart page and not empty", Bytes(8 * kPageSize, 0x00), false},
        {"too short for a page", Bytes(100, 0xFF), true},
    };
    for (const auto& c : kCases) {
        Bytes bytes = c.log;
        EXPECT_EQ(c.clean, LogFileIsClean(bytes.data(), bytes.size())) << c.why;
    }
}

}  // namespace
