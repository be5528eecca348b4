// The supervisor's drain of the shared log block into its log file, and the
// administrator check it runs first.
#include <gtest/gtest.h>

#include <cstring>

#include "process/AdminCheck.h"
#include "process/MappingLog.h"
#include "process/SupervisorLog.h"
#include "tests/support/TestSupport.h"

namespace {

// Lays the block out as the drain reads it: the used length in the first 4 bytes, the text after
// it. It overwrites rather than appends, and takes no mutex, so nobody else may be using the block
// meanwhile. "three\r\n" sets the length to 7.
void Put(CFMappingLog& log, const std::string& bytes) {
    std::memcpy(static_cast<char*>(log.view) + 4, bytes.data(), bytes.size());
    *log.block = static_cast<uint32_t>(bytes.size());
}

class DrainTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(nullptr, log.view);
        path = dir.path() / "log.log";
        // FILE_SHARE_READ lets a test read the file while this handle stays open for the next
        // drain.
        file = CreateFileW(path.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                           nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
    }
    void TearDown() override {
        // Google Test calls TearDown even when an assertion in SetUp failed, so the file may never
        // have been opened. It is closed here, before dir is destroyed, because an open handle
        // without delete sharing blocks deletion.
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
    }

    CFMappingLog log{CFMappingLog::kCreator};
    TempDir dir;
    std::filesystem::path path;
    HANDLE file = INVALID_HANDLE_VALUE;
};

TEST_F(DrainTest, EachDrainAppendsAndEmptiesTheBlock) {
    Put(log, "one\r\ntwo\r\n");
    DrainSharedLog(log, file);
    EXPECT_EQ(0u, *log.block);
    Put(log, "three\r\n");
    DrainSharedLog(log, file);
    DrainSharedLog(log, file);  // nothing new: nothing written
    EXPECT_EQ("one\r\ntwo\r\nthree\r\n", ReadWholeFile(path));
}

TEST_F(DrainTest, ImpossibleUsedLengthEmptiesTheBlockWithoutWriting) {
    // Lengths the 131068 bytes after the length word cannot hold; reading
    // them would run past the end of the shared block.
    for (uint32_t used : {131069u, 131072u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        *log.block = used;
        // 131069 is one byte too many and 131072 is the block with its length word. 0xFFFFFFFF
        // would be -1 as a signed number and pass a check for an upper limit alone.
        DrainSharedLog(log, file);
        EXPECT_EQ(0u, *log.block) << used;
    }
    EXPECT_EQ("", ReadWholeFile(path));
    // The largest length that fits is drained whole.
    Put(log, std::string(131068, 'x'));
    DrainSharedLog(log, file);
    EXPECT_EQ(131068u, ReadWholeFile(path).size());
}

TEST_F(DrainTest, BytesStayWhileTheMutexIsHeld) {
    Put(log, "kept\r\n");
    HANDLE holding = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // A lambda without captures can serve as a thread procedure, so the events travel through the
    // parameter. The struct lives on this stack and must outlast the thread.
    struct Handles { HANDLE holding, release; } handles = {holding, release};
    // The mutex must be held by another thread: its owner can take it again without waiting, so a
    // drain on the owning thread would not be held up.
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* parameter) -> DWORD {
            Handles* h = static_cast<Handles*>(parameter);
            HANDLE mutex = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, kSharedLogMutexName);
            WaitForSingleObject(mutex, INFINITE);
            // Set only once the mutex is owned, so the drain below is sure to meet a held mutex.
            SetEvent(h->holding);
            WaitForSingleObject(h->release, INFINITE);
            ReleaseMutex(mutex);
            CloseHandle(mutex);
            return 0;
        },
        &handles, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    WaitForSingleObject(holding, INFINITE);
    DrainSharedLog(log, file);  // gives up after 1000 ms
    EXPECT_EQ(6u, *log.block);
    EXPECT_EQ("", ReadWholeFile(path));
    SetEvent(release);
    // The thread's end proves that the mutex was released; setting the event alone would let the
    // next drain race with it.
    WaitForSingleObject(thread, INFINITE);
    DrainSharedLog(log, file);
    EXPECT_EQ("kept\r\n", ReadWholeFile(path));
    CloseHandle(thread);
    CloseHandle(holding);
    CloseHandle(release);
}

TEST(AdminCheck, AgreesWithTheSystemsMembershipCheck) {
    SID_IDENTIFIER_AUTHORITY ntAuthority = {SECURITY_NT_AUTHORITY};
    PSID administrators = nullptr;
    ASSERT_TRUE(AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                         DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                         &administrators));
    BOOL member = FALSE;
    // A null token means the caller's own identity, and a group marked deny-only does not count as
    // membership. The result depends on the account running the test, so only agreement is
    // checked.
    ASSERT_TRUE(CheckTokenMembership(nullptr, administrators, &member));
    FreeSid(administrators);
    EXPECT_EQ(member != FALSE, IsAdminUser());
}

}  // namespace
