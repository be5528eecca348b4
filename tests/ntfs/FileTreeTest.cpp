#include "engine/ntfs/FileTree.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A run array always has room for one run: a file that gets new clusters
// has its runs replaced by the one run naming its chain, even a compressed
// file whose runs stay in its record (no runs here).
TEST(FileTreeTest, RunCopiesKeepRoomForTheChainRun) {
    FileTree tree;
    for (int count : {0, 1, 3}) {
        SCOPED_TRACE(count);
        CSList<tagDataRun_Entry> list;
        for (int i = 0; i < count; ++i)
            list.InsertEntry(new tagDataRun_Entry{100 + 10 * i, 2, uint64_t(2 * i), uint64_t(2 * i + 1)});
        const RunArray runs = tree.CopyRuns(list);
        ASSERT_NE(nullptr, runs.entries);
        ASSERT_EQ(static_cast<uint32_t>(count), runs.count);
        int i = 0;
        for (const tagDataRun_Entry& run : runs) {
            EXPECT_EQ(100 + 10 * i, run.runLcn);
            EXPECT_EQ(uint64_t(2 * i + 1), run.vcnLast);
            ++i;
        }
        runs.entries[0] = tagDataRun_Entry{7, 1, 0, 0};  // the room is writable
    }
}

TEST(FileTreeTest, ItemsAndNamesLiveWithTheTree) {
    FileTree tree;
    ASSERT_NE(nullptr, tree.Root());
    EXPECT_EQ(nullptr, tree.Root()->firstChild);
    FILE_ITEM* item = tree.NewItem();
    EXPECT_EQ(ntfs::kNoRecord, item->number);
    EXPECT_EQ(FileData::kNone, item->data.kind);
    const wchar_t text[] = L"Report.txt";
    const std::wstring_view name = tree.CopyName(text, 6);
    EXPECT_EQ(L"Report", std::wstring(name));
    EXPECT_EQ(L'\0', name.data()[6]) << "kept NUL-terminated";
    EXPECT_NE(static_cast<const void*>(text), static_cast<const void*>(name.data()));
    EXPECT_EQ(0u, tree.CopyName(text, 0).size());
    const uint8_t bytes[] = {1, 2, 3};
    const uint8_t* copy = tree.CopyBytes(bytes, 3);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 3), std::vector<uint8_t>(copy, copy + 3));
    EXPECT_EQ(nullptr, tree.CopyBytes(bytes, 0));
}

}  // namespace
