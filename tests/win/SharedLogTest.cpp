// The shared log block between two processes, through the real named file
// mapping and mutex.
#include <gtest/gtest.h>

#include <cstring>

#include "process/MappingLog.h"
#include "tests/support/TestSupport.h"

namespace {

std::string BlockText(const CFMappingLog& log) {
    return std::string(static_cast<const char*>(log.view) + 4, *log.block);
}

TEST(SharedLogTest, ChildLinesReachTheCreatorsBlock) {
    CFMappingLog creator(CFMappingLog::kCreator);
    ASSERT_NE(nullptr, creator.view);
    ASSERT_EQ(0u, *creator.block);
    TempDir dir;
    ASSERT_EQ(0, RunChild(HelperPath("log_probe"), {"shared", "first line", "second"}, dir.path()));
    EXPECT_EQ("first line\r\nsecond\r\n", BlockText(creator));
    // The shared sink replaces the default file sink entirely.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "DefaultLog.log"));
}

TEST(SharedLogTest, NewClientEmptiesTheBlock) {
    CFMappingLog creator(CFMappingLog::kCreator);
    ASSERT_NE(nullptr, creator.view);
    std::memcpy(static_cast<char*>(creator.view) + 4, "undrained\r\n", 11);
    *creator.block = 11;
    TempDir dir;
    ASSERT_EQ(0, RunChild(HelperPath("log_probe"), {"bind"}, dir.path()));
    EXPECT_EQ(0u, *creator.block);
}

TEST(SharedLogTest, ALineThatDoesNotFitIsDroppedWhole) {
    CFMappingLog creator(CFMappingLog::kCreator);
    CFMappingLog client(CFMappingLog::kClient);
    ASSERT_NE(nullptr, client.view);
    // 131064 used + 5 bytes + the 4-byte length word exceeds 131072.
    *creator.block = 131064;
    EXPECT_FALSE(client.Write("abc\r\n", 5));
    EXPECT_EQ(131064u, *creator.block);
    // One byte less used and the same line fits exactly.
    *creator.block = 131063;
    EXPECT_TRUE(client.Write("abc\r\n", 5));
    EXPECT_EQ(131068u, *creator.block);
    EXPECT_EQ(0, std::memcmp(static_cast<char*>(creator.view) + 4 + 131063, "abc\r\n", 5));
    // Nothing to write is not a write.
    *creator.block = 0;
    EXPECT_FALSE(client.Write("x", 0));
    EXPECT_FALSE(client.Write(nullptr, 3));
}

TEST(SharedLogTest, AbandonedMutexStillLetsTheNextWriterIn) {
    CFMappingLog creator(CFMappingLog::kCreator);
    CFMappingLog client(CFMappingLog::kClient);
    // A thread takes the mutex and ends without releasing it.
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](void*) -> DWORD {
            HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, kSharedLogMutexName);
            WaitForSingleObject(mutex, INFINITE);
            return 0;
        },
        nullptr, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    EXPECT_TRUE(client.Write("after\r\n", 7));
    EXPECT_EQ("after\r\n", BlockText(creator));
    // and the lock was released after that write
    EXPECT_TRUE(client.Write("again\r\n", 7));
}

TEST(SharedLogTest, ClientWithoutCreatorDropsLines) {
    CFMappingLog client(CFMappingLog::kClient);
    EXPECT_EQ(nullptr, client.view);
    EXPECT_FALSE(client.Write("lost\r\n", 6));
}

}  // namespace
