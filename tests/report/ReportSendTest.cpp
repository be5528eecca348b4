#include <windows.h>

#include <gtest/gtest.h>

#include "report/ReportSend.h"
#include "report/SupportMail.h"
#include "tests/report/RecordedMessages.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// What the stand-in MAPI32.DLL beside the test program was handed.
fs::path MapiRecord() {
    return CurrentExecutablePath().parent_path() / "mapi-call.txt";
}

// Copies character by character, which is right only for ASCII text such as the paths and address
// used here.
std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

class SendErrorReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both records outlast a single test. Clearing them here is what lets a test take an empty
        // list or a missing file as proof that nothing happened.
        RecordedMessages().clear();
        fs::remove(MapiRecord());
        WriteWholeFile(dir_.path() / "log.log", "log line\r\n");
        WriteWholeFile(dir_.path() / "dump0.dmp", std::string(3000, '\x01'));
        program_ = dir_.path().wstring() + L"\\vuzazeduvu.exe";
        archive_ = dir_.path().wstring() + L"\\vuzazeduvu.zip";
        entries_ = {Entry(L"log.log"), Entry(L"dump0.dmp")};
        // The window is never shown; it exists so that the mail call receives a valid parent
        // handle.
        parent_ = CreateWindowW(L"STATIC", L"report", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        DestroyWindow(parent_);
        // The variable belongs to the whole process, so a leftover value would make the mail fail
        // in later tests.
        SetEnvironmentVariableW(L"VZ_MAPI_RESULT", nullptr);
    }

    ReportFileEntry Entry(const wchar_t* name) {
        ReportFileEntry entry;
        entry.path = dir_.path().wstring() + L"\\" + name;
        entry.sendFlag = 1;
        return entry;
    }

    std::wstring NotSentText(const std::wstring& archive) {
        wchar_t text[1024];
        swprintf(text, 1024, L"The error report was not sent.  Please send the file\r\n    '%ls'\r\nto %ls.",
                 archive.c_str(), VZ_SUPPORT_MAIL_ADDRESS);
        return text;
    }

    TempDir dir_;
    std::wstring program_;
    std::wstring archive_;
    ReportFileList entries_;
    HWND parent_ = nullptr;
};

TEST_F(SendErrorReportTest, HandsTheMailWithTheArchiveToTheMailProgram) {
    EXPECT_TRUE(SendErrorReport(parent_, program_, entries_, L"I pressed Convert"));
    EXPECT_TRUE(RecordedMessages().empty());
    EXPECT_TRUE(fs::exists(archive_));
    const std::string record = ReadWholeFile(MapiRecord());
    // Flags 9 is MAPI_LOGON_UI (1) plus MAPI_DIALOG (8), so the user sees the mail before it goes.
    // Recipient class 1 is MAPI_TO, and file position -1 means the attachment has no place in the
    // text.
    EXPECT_EQ(record,
              "session=0\nparent=window\nflags=9\nreserved=0\n"
              "subject=Error report for vuzazeduvu\nnote=I pressed Convert\nmessageFlags=0\n"
              "originator=none\nrecipients=1\n"
              "recipient=1|VevuD Support|" + Narrow(VZ_SUPPORT_MAIL_ADDRESS) + "\n"
              "files=1\nfile=-1|" + Narrow(archive_) + "|vuzazeduvu.zip\n");
}

TEST_F(SendErrorReportTest, TellsWhatToSendWhenTheMailProgramDeclines) {
    SetEnvironmentVariableW(L"VZ_MAPI_RESULT", L"1");  // MAPI_USER_ABORT
    // The result is true even though the mail was refused: the user has been told what to do with
    // the archive.
    EXPECT_TRUE(SendErrorReport(parent_, program_, entries_, L""));
    ASSERT_EQ(RecordedMessages().size(), 1u);
    EXPECT_EQ(RecordedMessages()[0].text, NotSentText(archive_));
    EXPECT_EQ(RecordedMessages()[0].caption, L"vuzazeduvu");
    EXPECT_EQ(RecordedMessages()[0].type, static_cast<UINT>(MB_OK));
    EXPECT_TRUE(fs::exists(archive_)) << "the archive stays for the user to send";
}

TEST_F(SendErrorReportTest, NothingCheckedNeedsADescription) {
    for (ReportFileEntry& entry : entries_)
        entry.sendFlag = 0;
    // False means there was nothing to send, neither a file nor a description.
    EXPECT_FALSE(SendErrorReport(parent_, program_, entries_, L""));
    ASSERT_EQ(RecordedMessages().size(), 1u);
    EXPECT_EQ(RecordedMessages()[0].text,
              L"Please select a file to send, or enter  \r\na message describing the problem.");
    EXPECT_EQ(RecordedMessages()[0].caption, L"vuzazeduvu");
    EXPECT_FALSE(fs::exists(MapiRecord())) << "no mail without anything in it";

    // Dropped so that the count of one below belongs to the second call. A description alone is
    // now enough to send.
    RecordedMessages().clear();
    SetEnvironmentVariableW(L"VZ_MAPI_RESULT", L"2");  // MAPI_E_FAILURE
    EXPECT_TRUE(SendErrorReport(parent_, program_, entries_, L"It stopped"));
    const std::string record = ReadWholeFile(MapiRecord());
    EXPECT_NE(record.find("note=It stopped\n"), std::string::npos);
    EXPECT_NE(record.find("files=0\n"), std::string::npos) << "the mail goes without attachment";
    ASSERT_EQ(RecordedMessages().size(), 1u);
    EXPECT_EQ(RecordedMessages()[0].text, NotSentText(L"")) << "no archive to name";
    EXPECT_FALSE(fs::exists(archive_));
}

}  // namespace
