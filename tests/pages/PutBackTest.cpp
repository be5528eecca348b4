// Putting a conversion back from the undo data it keeps in the volume, on
// drive S: (a copy of a convertible NTFS volume, reset from its original
// before each test): a conversion cut short by a failing write is offered
// back when the wizard starts, and a finished one in place of the system's
// convert tool. The image must come back as it was to the last byte.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/CutShortDevice.h"
#include "common/TextConv.h"
#include "tests/pages/ConversionPageSupport.h"
#include "ui/pages/ConversionDevice.h"
#include "ui/pages/InterruptedConversions.h"
#include "ui/pages/UndoTexts.h"
#include "ui/pages/VolumePutBack.h"

namespace {

const wchar_t kDrive = L'S';
const DWORD kDriveBit = 1u << (kDrive - L'A');

// The image behind S: and its original, as this side of Wine sees them.
std::string ImagePath() {
  const char* image = std::getenv("VZ_PUT_BACK_IMAGE");
  return image ? std::string("Z:") + image : std::string();
}
std::string OriginalPath() { return ImagePath() + ".orig"; }

bool SameBytes(const std::string& a, const std::string& b) {
  std::unique_ptr<FILE, int (*)(FILE*)> fileA(std::fopen(a.c_str(), "rb"), std::fclose);
  std::unique_ptr<FILE, int (*)(FILE*)> fileB(std::fopen(b.c_str(), "rb"), std::fclose);
  if (!fileA || !fileB) return false;
  std::vector<char> bytesA(1 << 20), bytesB(1 << 20);
  for (;;) {
    const size_t readA = std::fread(bytesA.data(), 1, bytesA.size(), fileA.get());
    const size_t readB = std::fread(bytesB.data(), 1, bytesB.size(), fileB.get());
    if (readA != readB || !std::equal(bytesA.begin(), bytesA.begin() + readA, bytesB.begin())) return false;
    if (readA == 0) return true;
  }
}

// Every write after the second flush fails: a conversion has then written
// its undo data and their locator, and its first write into what NTFS uses
// fails; a put-back has then written everything but the locator.
std::unique_ptr<CVolumeDevice> FailingDevice(VolumeHandle volume) {
  return std::unique_ptr<CVolumeDevice>(new CCutShortDevice(volume, 2, CCutShortDevice::Cut::kFailWrite));
}

// A message box as a test expects it: the whole text, or (for a sentence
// of the engine's under the wizard's own line) only how it begins.
struct Box {
  std::wstring text;
  UINT type;
  bool whole = true;
};

void ExpectMessages(const std::vector<Box>& boxes) {
  ASSERT_EQ(g_messages.size(), boxes.size());
  for (size_t i = 0; i < boxes.size(); ++i) {
    SCOPED_TRACE(i);
    const std::wstring& shown = g_messages[i].text;
    EXPECT_EQ(boxes[i].whole ? shown : shown.substr(0, boxes[i].text.size()), boxes[i].text)
        << WideToAnsi(shown);
    EXPECT_EQ(g_messages[i].type, boxes[i].type);
    EXPECT_EQ(g_messages[i].caption, ApplicationName());
  }
}

class PutBackTest : public ConvertToolTest {
 protected:
  void SetUp() override {
    ConvertToolTest::SetUp();
    ASSERT_FALSE(ImagePath().empty()) << "VZ_PUT_BACK_IMAGE is not set";
    ASSERT_TRUE(::CopyFileA(OriginalPath().c_str(), ImagePath().c_str(), FALSE)) << ::GetLastError();
  }
  void TearDown() override {
    SetConversionDeviceMaker(nullptr);
    ConvertToolTest::TearDown();
  }

  struct PageRun {
    std::wstring status;
    std::wstring box;
  };
  // The page on S: in one direction, run to its end.
  PageRun RunPage(int direction) {
    StandInOwner owner(direction);
    CExecuteProgressPage* page = owner.MakePage(kDrive, L"", 64LL << 20, 32LL << 20);
    ClickNext(page);
    EXPECT_TRUE(WaitUntilDone(page));
    ExpectFinished(page);
    return PageRun{page->StatusText(), WindowText(page->m_outputBox.m_hWnd)};
  }
};

TEST_F(PutBackTest, ConversionCutShortIsOfferedBackAtStart) {
  SetConversionDeviceMaker(FailingDevice);
  const PageRun run = RunPage(0);
  EXPECT_NE(run.status.find(L"partly converted"), std::wstring::npos) << WideToAnsi(run.status);
  ExpectMessages({{run.status + kNextStartOffersPutBack, kFailureBox}});
  ASSERT_EQ(ReadUndoState(kDrive), UndoState::kInterrupted);

  // What the wizard's next starts find on S:, one after another.
  const Box question = {InterruptedConversionQuestion(kDrive), kQuestionBox};
  const struct {
    const char* why;
    bool failingDevice;
    int reply;
    std::vector<Box> boxes;
    UndoState after;
  } kStarts[] = {
      {"No leaves the volume as it is", false, IDNO, {question}, UndoState::kInterrupted},
      {"a put-back whose last write fails says so", true, IDYES,
       {question, {PutBackFailedText(kDrive, L""), kFailureBox, false}}, UndoState::kInterrupted},
      {"the next start puts it back", false, IDYES, {question, {PutBackDoneText(kDrive), kSuccessBox}},
       UndoState::kNone},
      {"nothing is left to offer", false, IDYES, {}, UndoState::kNone},
  };
  for (const auto& start : kStarts) {
    SCOPED_TRACE(start.why);
    g_messages.clear();
    g_yesNoReply = start.reply;
    SetConversionDeviceMaker(start.failingDevice ? FailingDevice : nullptr);
    // Every drive of the prefix is looked at; only S: holds undo data.
    OfferToPutBackInterruptedConversions(::GetLogicalDrives(), TestHostWindow());
    ExpectMessages(start.boxes);
    EXPECT_EQ(ReadUndoState(kDrive), start.after);
    EXPECT_EQ(SameBytes(ImagePath(), OriginalPath()), start.after == UndoState::kNone);
  }
}

TEST_F(PutBackTest, FinishedConversionIsOfferedBackInPlaceOfTheTool) {
  RunPage(0);
  ExpectMessages({{L"Converting is successful!", kSuccessBox}});
  ASSERT_EQ(ReadUndoState(kDrive), UndoState::kConverted);

  UseTool(true);
  const Box question = {PutBackInsteadQuestion(kDrive), kQuestionBox};
  const Box toolDone = {L"Converting is successful!", kSuccessBox};
  const struct {
    const char* why;
    int reply;
    std::vector<Box> boxes;
    bool toolRan;
    bool original;
  } kRuns[] = {
      {"No runs the tool", IDNO, {question, toolDone}, true, false},
      {"Yes puts the NTFS volume back instead", IDYES, {question, {PutBackDoneText(kDrive), kSuccessBox}}, false,
       true},
      {"a volume put back is offered nothing", IDYES, {toolDone}, true, true},
  };
  for (const auto& run : kRuns) {
    SCOPED_TRACE(run.why);
    g_messages.clear();
    g_yesNoReply = run.reply;
    const PageRun page = RunPage(1);
    ExpectMessages(run.boxes);
    EXPECT_EQ(page.box.find(L"command line: convert S: /FS:NTFS /X") != std::wstring::npos, run.toolRan);
    EXPECT_EQ(SameBytes(ImagePath(), OriginalPath()), run.original);
  }
}

}  // namespace
