#include "engine/ntfs/FileTree.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/ntfs/FileName.h"
#include "engine/ntfs/Layout.h"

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

TEST(FileTreeTest, ItemsAndBytesLiveWithTheTree) {
    FileTree tree;
    ASSERT_NE(nullptr, tree.Root());
    EXPECT_EQ(nullptr, tree.Root()->firstChild);
    FILE_ITEM* item = tree.NewItem();
    EXPECT_EQ(ntfs::kNoRecord, item->number);
    EXPECT_EQ(FileData::kNone, item->data.kind);
    EXPECT_TRUE(item->LinkName().empty());
    EXPECT_TRUE(item->LinkDosName().empty());
    const uint8_t bytes[] = {1, 2, 3};
    const uint8_t* copy = tree.CopyBytes(bytes, 3);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 3), std::vector<uint8_t>(copy, copy + 3));
    EXPECT_EQ(nullptr, tree.CopyBytes(bytes, 0));
}

// Each item's two names lie one after the other in the arena, between other
// items and bytes: tens of thousands of names of every length fill several of
// its blocks, and each item still reads exactly its own names back.
TEST(FileTreeTest, LinkNamesStayWithTheirItemsAcrossArenaBlocks) {
    FileTree tree;
    std::vector<FILE_ITEM*> items;
    // 0 to 255 units (every 256th name empty), 1 to 12 for the DOS names
    // (surrogate units among them), every third item without one.
    const auto nameOf = [](size_t i) {
        return i % 256 == 0 ? std::u16string() : std::u16string(i % 255 + 1, static_cast<char16_t>(u'a' + i % 26));
    };
    const auto dosNameOf = [](size_t i) {
        return i % 3 == 0 ? std::u16string() : std::u16string(1 + i % 12, static_cast<char16_t>(0xD800 + i % 2048));
    };
    const size_t kItems = 40000;  // about 15 MiB of items and names
    for (size_t i = 0; i < kItems; ++i) {
        FILE_ITEM* item = tree.NewItem();
        tree.SetLinkNames(item, nameOf(i), dosNameOf(i));
        if (i % 7 == 0)
            tree.CopyBytes(reinterpret_cast<const uint8_t*>("odd"), 3);  // leaves names unaligned to items
        items.push_back(item);
    }
    for (size_t i = 0; i < kItems; ++i) {
        ASSERT_EQ(nameOf(i), std::u16string(items[i]->LinkName())) << i;
        ASSERT_EQ(dosNameOf(i), std::u16string(items[i]->LinkDosName())) << i;
    }
    EXPECT_THROW(tree.SetLinkNames(items[0], std::u16string(256, u'x'), u""), std::length_error);
    EXPECT_THROW(tree.SetLinkNames(items[0], u"x", std::u16string(256, u'x')), std::length_error);
}

// A $FILE_NAME structure (or an index key) as stored: little-endian units.
std::vector<uint8_t> FileNameStructure(const std::u16string& units, uint8_t nameSpace) {
    std::vector<uint8_t> bytes(ntfs::kFnName + 2 * units.size());
    bytes[ntfs::kFnNameLength] = static_cast<uint8_t>(units.size());
    bytes[ntfs::kFnNameSpace] = nameSpace;
    for (size_t i = 0; i < units.size(); ++i) {
        bytes[ntfs::kFnName + 2 * i] = static_cast<uint8_t>(units[i]);
        bytes[ntfs::kFnName + 2 * i + 1] = static_cast<uint8_t>(units[i] >> 8);
    }
    return bytes;
}

// Names read from disk keep every unit as stored, surrogate pairs of
// characters beyond the BMP included (one unit alone too: NTFS does not
// check), and end at a NUL a damaged name holds.
TEST(FileTreeTest, LinkNamesFromStoredStructures) {
    const struct {
        const char* why;
        std::u16string stored, dosStored;
        bool hasDos;
        std::u16string name, dosName;
    } kCases[] = {
        {"a pair beyond the BMP", u"smile \xD83D\xDE00.txt", u"SMILE_~1.TXT", true, u"smile \xD83D\xDE00.txt",
         u"SMILE_~1.TXT"},
        {"a high surrogate alone, at the end", std::u16string(u"x\xD83D"), u"", false, std::u16string(u"x\xD83D"),
         u""},
        {"a NUL inside ends the name", std::u16string(u"ab\0cd", 5), std::u16string(u"AB\0C", 4), true, u"ab",
         u"AB"},
        {"the longest NTFS name", std::u16string(255, u'\xFFFF'), u"", false, std::u16string(255, u'\xFFFF'), u""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        FileTree tree;
        FILE_ITEM* item = tree.NewItem();
        const std::vector<uint8_t> link = FileNameStructure(c.stored, ntfs::kNameSpaceWin32);
        const std::vector<uint8_t> dos = FileNameStructure(c.dosStored, ntfs::kNameSpaceDos);
        const CFileName linkName(link.data()), dosName(dos.data());
        tree.SetLinkNames(item, linkName, c.hasDos ? &dosName : nullptr);
        EXPECT_EQ(c.name, std::u16string(item->LinkName()));
        EXPECT_EQ(c.dosName, std::u16string(item->LinkDosName()));
    }
}

}  // namespace
