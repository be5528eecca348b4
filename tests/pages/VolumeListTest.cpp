// The volume list: the enumeration over a scripted system, and the page over
// the drive letters that map-volume-drives.sh backs with volume images (N:
// NTFS, F: FAT32, U: FAT16). Wine names the file system of a drive it has
// taken up as a volume "NTFS" whatever the image holds, so what the page
// should list there is decided by what GetVolumeInformationW answers the
// test; the file-system filter itself is tested over the scripted system.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "process/Log.h"
#include "process/ModuleFolder.h"
#include "process/UserMessage.h"
#include "tests/pages/FrameFixture.h"
#include "tests/pages/RecordedMessages.h"
#include "tests/support/TestSupport.h"
#include "ui/controls/CommandIds.h"
#include "ui/controls/ListColumn.h"
#include "ui/pages/EnumerateVolumes.h"
#include "ui/pages/ExecuteProgressPage.h"
#include "ui/pages/HomePage.h"
#include "ui/pages/VolumeListModel.h"
#include "ui/pages/VolumeListPage.h"

namespace {

const char kLogFile[] = "pages_frame_tests.log";

// The log goes to a file of the test's own, chosen before anything logs.
class LogEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(UseFileLog(kLogFile)); }
};
const auto* const g_logEnvironment = ::testing::AddGlobalTestEnvironment(new LogEnvironment());

// Rows of a model by drive letter.
std::map<wchar_t, int> RowsByLetter(const CVolumeListModel& model) {
  std::map<wchar_t, int> rows;
  for (size_t row = 0; row < model.m_letters.size(); ++row)
    rows[model.m_letters[row]] = static_cast<int>(row);
  return rows;
}

// Opens the volume list from the home page's button for the direction.
CVolumeListPage* OpenVolumeList(MainFrameFixture& fixture, int direction) {
  auto* home = dynamic_cast<CHomePage*>(fixture.frame->TopPage());
  if (!home) return nullptr;
  (direction == 0 ? home->m_toFat32 : home->m_toNtfs).SendMessage(BM_CLICK);
  return dynamic_cast<CVolumeListPage*>(fixture.frame->TopPage());
}

TEST(VolumeFilterTest, FileSystemNames) {
  const struct {
    const wchar_t* name;
    bool ntfsList;
    bool fatList;
  } kCases[] = {
      {L"NTFS", true, false},   {L"FAT", false, true},   {L"FAT32", false, true},
      {L"exFAT", false, false}, {L"ntfs", false, false}, {L"fat32", false, false},
      {L"", false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.name, c.name + std::wcslen(c.name)));
    EXPECT_EQ(FileSystemPassesFilter(c.name, 1), c.ntfsList);
    EXPECT_EQ(FileSystemPassesFilter(c.name, 0), c.fatList);
  }
}

TEST(VolumeListPageTest, ListsTheVolumesTheSystemReportsForItsDirection) {
  const struct {
    int direction;
    const wchar_t* title;
    const wchar_t* refreshTooltip;
    const wchar_t* prefixes[2];
  } kCases[] = {
      {0, L"Convert NTFS to FAT32", L"To search newly connected NTFS volumes.", {L"NTFS", L"NTFS"}},
      {1, L"Convert FAT to NTFS", L"To search newly connected FAT/FAT32 volumes.", {L"FAT", L"FAT32"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.direction);
    MainFrameFixture fixture;
    CVolumeListPage* page = OpenVolumeList(fixture, c.direction);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_header.m_title, c.title);
    ASSERT_EQ(page->m_toolbar.m_buttons.size(), 1u);
    EXPECT_EQ(page->m_toolbar.m_buttons[0]->GetTooltipText(), c.refreshTooltip);
    EXPECT_EQ(page->m_wizardButtons.m_next.GetTooltipText(), L"To analyze the selected volume.");

    CVolumeListModel& model = *page->Model();
    EXPECT_EQ(page->m_list->Body().Model(), &model);
    const auto rows = RowsByLetter(model);
    EXPECT_EQ(rows.count(L'C'), 0u) << "the system volume";
    for (size_t row = 1; row < model.m_letters.size(); ++row)
      EXPECT_LT(model.m_letters[row - 1], model.m_letters[row]) << "drive-letter order";

    // Each mapped drive against what the system itself reports for it.
    for (wchar_t letter : {L'N', L'F', L'U'}) {
      SCOPED_TRACE(char(letter));
      const std::wstring root = std::wstring(1, letter) + L":\\";
      wchar_t label[260] = {}, fileSystem[260] = {};
      ASSERT_TRUE(::GetVolumeInformationW(root.c_str(), label, 260, nullptr, nullptr, nullptr,
                                          fileSystem, 260));
      const std::wstring name = fileSystem;
      const bool wanted = name.compare(0, std::wcslen(c.prefixes[0]), c.prefixes[0]) == 0 ||
                          name.compare(0, std::wcslen(c.prefixes[1]), c.prefixes[1]) == 0;
      ASSERT_EQ(rows.count(letter), wanted ? 1u : 0u) << "reported as " << std::string(name.begin(), name.end());
      if (!wanted) continue;
      const int row = rows.at(letter);
      ULARGE_INTEGER available = {}, total = {}, free = {};
      ASSERT_TRUE(::GetDiskFreeSpaceExW(root.substr(0, 2).c_str(), &available, &total, &free));
      EXPECT_EQ(model.GetText(row, 1), name);
      EXPECT_EQ(model.GetText(row, 0), std::wstring(label) + L" (" + letter + L":)");
      if (!label[0]) {
        EXPECT_EQ(model.GetText(row, 0)[0], L' ') << "unlabelled";
      }
      EXPECT_EQ(model.m_labels[row], label);
      EXPECT_EQ(model.GetInt64(row, 2), static_cast<int64_t>(total.QuadPart));
      // Under Wine the drive's free space is that of the host file system
      // the tests run on, which other work changes meanwhile; the margin is
      // still far below the space reserved for root, so the free bytes
      // cannot pass for the bytes available to the user.
      EXPECT_LT(std::llabs(model.GetInt64(row, 3) - static_cast<int64_t>(free.QuadPart)),
                64ll << 20);
      EXPECT_EQ(model.GetImageIndex(row), 0);
    }
    if (c.direction == 0) {
      EXPECT_EQ(rows.count(L'N'), 1u) << "the NTFS volume";
    }

    // The four columns, and the list's place on the page.
    const struct {
      const wchar_t* title;
      int type;
      int width;
    } kColumns[] = {{L"Volume", ColumnText, 200},
                    {L"File System", ColumnText, 80},
                    {L"Total Size", ColumnSize, 100},
                    {L"Free Space", ColumnSize, 100}};
    const auto& columns = page->m_list->Body().m_columns;
    ASSERT_EQ(columns.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(columns[i]->title, kColumns[i].title);
      EXPECT_EQ(columns[i]->type, kColumns[i].type);
      EXPECT_EQ(columns[i]->width, kColumns[i].width);
    }
    const RECT list = page->m_list->GetRectInParent();
    EXPECT_EQ(list.left, 6);
    EXPECT_EQ(list.top, 100);
    EXPECT_EQ(list.right - list.left, 602 - 12);
    EXPECT_EQ(list.bottom - list.top, 453 - 150);
  }
}

// A scripted system: one entry per drive letter.
struct FakeDrive {
  wchar_t letter;
  bool opens;
  DWORD infoError;  // 0: the information query succeeds
  const wchar_t* label;
  const wchar_t* fileSystem;
  bool hasSizes;
};
const FakeDrive kFakeDrives[] = {
    {L'A', false, 0, L"", L"FAT", true},                // raw open refused
    {L'B', true, ERROR_NOT_READY, L"", L"", true},      // no medium
    {L'D', true, ERROR_ACCESS_DENIED, L"", L"", true},  // information refused
    {L'E', true, 0, L"CARD", L"exFAT", true},
    {L'F', true, 0, L"DATA", L"FAT32", true},
    {L'G', true, 0, L"", L"FAT", true},
    {L'H', true, 0, L"Disk", L"NTFS", true},
    {L'I', true, 0, L"odd", L"ntfs", true},
    {L'J', true, 0, L"NoSize", L"NTFS", false},         // size query fails
    {L'K', true, 0, L"Huge", L"NTFS", true},            // FAT32's largest, on 4096-byte sectors
    {L'S', true, 0, L"System", L"NTFS", true},          // holds the system folder
    {L'T', true, 0, L"Old", L"FAT32", true},
};
const FakeDrive* FindFake(wchar_t letter) {
  for (const FakeDrive& drive : kFakeDrives)
    if (drive.letter == letter) return &drive;
  return nullptr;
}
DWORD FakeDrives() {
  DWORD mask = 0;
  for (const FakeDrive& drive : kFakeDrives) mask |= 1u << (drive.letter - L'A');
  return mask;
}
bool FakeOpens(wchar_t letter) { return FindFake(letter)->opens; }
bool FakeInformation(wchar_t letter, std::wstring* label, std::wstring* fileSystem, DWORD* error) {
  const FakeDrive* drive = FindFake(letter);
  if (drive->infoError) {
    *error = drive->infoError;
    return false;
  }
  *label = drive->label;
  *fileSystem = drive->fileSystem;
  return true;
}
wchar_t FakeSystemLetter() { return L'S'; }
// Drive K: 16 TiB less one 64 KiB cluster, 12 TiB free.
const int64_t kHugeTotal = (int64_t{16} << 40) - 65536;
const int64_t kHugeFree = int64_t{12} << 40;
int64_t FakeTotal(wchar_t letter) { return letter == L'K' ? kHugeTotal : 1000 * (letter - L'A' + 1); }
int64_t FakeFree(wchar_t letter) { return letter == L'K' ? kHugeFree : letter - L'A' + 1; }
bool FakeSpace(wchar_t letter, int64_t* total, int64_t* free, DWORD* error) {
  if (!FindFake(letter)->hasSizes) {
    *total = 12345;  // what a failed call leaves behind must not show
    *free = 678;
    *error = ERROR_NOT_SUPPORTED;
    return false;
  }
  *total = FakeTotal(letter);
  *free = FakeFree(letter);
  return true;
}

TEST(EnumerateVolumesTest, FiltersSkipsAndLogsOverAScriptedSystem) {
  const VolumeSystem fake = {FakeDrives, FakeOpens, FakeInformation, FakeSystemLetter, FakeSpace};
  const struct {
    int filter;
    std::vector<std::wstring> names;  // display names, in order
  } kCases[] = {
      {1, {L"Disk (H:)", L"NoSize (J:)", L"Huge (K:)"}},
      {0, {L"DATA (F:)", L" (G:)", L"Old (T:)"}},
  };
  const size_t logBefore = ReadWholeFile(kLogFile).size();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.filter);
    CVolumeListModel model;
    EnumerateVolumesWith(fake, c.filter, &model);
    EXPECT_EQ(model.m_displayNames, c.names);
    for (int row = 0; row < model.GetCount(); ++row) {
      const FakeDrive* drive = FindFake(model.m_letters[row]);
      EXPECT_EQ(model.m_labels[row], drive->label);
      EXPECT_EQ(model.GetText(row, 1), drive->fileSystem);
      const wchar_t letter = model.m_letters[row];
      EXPECT_EQ(model.GetInt64(row, 2), drive->hasSizes ? FakeTotal(letter) : 0);
      EXPECT_EQ(model.GetInt64(row, 3), drive->hasSizes ? FakeFree(letter) : 0);
    }
    if (c.filter == 1) {
      // Sizes in terabytes, as the list draws them.
      ListColumn total, free;
      total.type = free.type = ColumnSize;
      total.id = 2;
      free.id = 3;
      EXPECT_EQ(L"16.00 TB", ColumnCellText(model, total, 2));
      EXPECT_EQ(L"12.00 TB", ColumnCellText(model, free, 2));
    }
  }
  const std::string log = ReadWholeFile(kLogFile).substr(logBefore);
  EXPECT_NE(log.find("D:\\, GetVolumeInformation last error 5.\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("B:\\"), std::string::npos) << "no medium is not worth a line";
  EXPECT_NE(log.find("GetDiskFreeSpaceEx last error, 50\r\n"), std::string::npos) << log;
}

// A label and a message are anyone's bytes: their control characters are
// shown as visible pictures in the list and in every message box.
TEST(VolumeListModelTest, ControlCharactersShowAsPictures) {
  CVolumeListModel model;
  model.AddVolume(L'E', L"STICK\x1b]0;x\x07", L"NTFS", 1 << 30, 1 << 20);
  EXPECT_EQ(model.GetText(0, 0), L"STICK\x241b]0;x\x2407 (E:)");
  SetUserMessageHook(RecordMessage);
  g_messages.clear();
  ShowUserMessage(L"The name 'clear\x1b[2J.txt' is refused.\nTry again.", ApplicationName(), MB_OK, nullptr);
  SetUserMessageHook(nullptr);
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0].text, L"The name 'clear\x241b[2J.txt' is refused.\nTry again.");
}

TEST(VolumeListPageTest, NextWithoutSelectionAsksForOneInBothDirections) {
  SetUserMessageHook(RecordMessage);
  for (int direction : {0, 1}) {
    SCOPED_TRACE(direction);
    g_messages.clear();
    MainFrameFixture fixture;
    CVolumeListPage* page = OpenVolumeList(fixture, direction);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->m_list->GetSelectedRow(), -1);
    page->SendMessage(WM_COMMAND, ID_WIZARD_NEXT, 0);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].text, L"Please select a volume to convert to FAT32.");
    EXPECT_EQ(g_messages[0].caption, ApplicationName());
    EXPECT_EQ(g_messages[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_EQ(fixture.frame->TopPage(), page) << "stays on the list";
  }
  SetUserMessageHook(nullptr);
}

TEST(VolumeListPageTest, NextStacksTheConversionPageForTheSelectedVolume) {
  MainFrameFixture fixture;
  CVolumeListPage* page = OpenVolumeList(fixture, 0);
  ASSERT_NE(page, nullptr);
  CVolumeListModel& model = *page->Model();
  const auto rows = RowsByLetter(model);
  ASSERT_EQ(rows.count(L'N'), 1u);
  ASSERT_GE(model.GetCount(), 1);
  const int row = rows.at(L'N');
  wchar_t label[260] = {};
  ASSERT_TRUE(::GetVolumeInformationW(L"N:\\", label, 260, nullptr, nullptr, nullptr, nullptr, 0));
  page->m_list->Body().SelectRow(row);
  ASSERT_EQ(page->m_list->GetSelectedRow(), row);
  page->SendMessage(WM_COMMAND, ID_WIZARD_NEXT, 0);

  auto* conversion = dynamic_cast<CExecuteProgressPage*>(fixture.frame->TopPage());
  ASSERT_NE(conversion, nullptr);
  EXPECT_EQ(conversion->m_driveLetter, L'N');
  EXPECT_EQ(conversion->m_label, label);
  EXPECT_EQ(conversion->m_totalSize, model.m_totalSizes[row]);
  EXPECT_EQ(conversion->m_freeSize, model.m_freeSizes[row]);
  EXPECT_GT(conversion->m_totalSize, 0);
  EXPECT_FALSE(::IsWindowVisible(page->m_hWnd));
  EXPECT_EQ(fixture.frame->m_pages.Count(), 3);
}

TEST(VolumeListPageTest, RefreshAndComingBackReadTheVolumesAgain) {
  // M: (a letter no other test maps) becomes a second name of N:'s volume
  // while the page is open.
  wchar_t target[MAX_PATH] = {};
  ASSERT_NE(::QueryDosDeviceW(L"N:", target, MAX_PATH), 0u);
  MainFrameFixture fixture;
  CVolumeListPage* page = OpenVolumeList(fixture, 0);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(RowsByLetter(*page->Model()).count(L'N'), 1u);
  ASSERT_EQ(RowsByLetter(*page->Model()).count(L'M'), 0u);

  ASSERT_TRUE(::DefineDosDeviceW(DDD_RAW_TARGET_PATH, L"M:", target));
  page->m_toolbar.m_buttons[0]->SendMessage(BM_CLICK);
  const auto rows = RowsByLetter(*page->Model());
  EXPECT_EQ(rows.count(L'M'), 1u) << "found by the refresh button";
  EXPECT_EQ(page->m_list->Body().Model(), page->Model());

  // It goes away while a page stands above the list; Back shows it gone.
  page->m_list->Body().SelectRow(rows.at(L'N'));
  page->SendMessage(WM_COMMAND, ID_WIZARD_NEXT, 0);
  ASSERT_NE(fixture.frame->TopPage(), page);
  ASSERT_TRUE(::DefineDosDeviceW(DDD_RAW_TARGET_PATH | DDD_REMOVE_DEFINITION, L"M:", target));
  fixture.frame->TopPage()->SendMessage(WM_COMMAND, ID_WIZARD_BACK, 0);
  ASSERT_EQ(fixture.frame->TopPage(), page);
  EXPECT_EQ(RowsByLetter(*page->Model()).count(L'M'), 0u) << "read again on the way back";
  EXPECT_EQ(RowsByLetter(*page->Model()).count(L'N'), 1u);
  EXPECT_EQ(page->m_list->Body().Model(), page->Model());
}

}  // namespace
