// Naming a whole tree (several directories at a time) against naming its
// directories one by one in tree order: the same names, the same clusters,
// and when names are refused, the same refusal with one line in the log.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "common/SimpleException.h"
#include "common/TextConv.h"
#include "common/Utf.h"
#include "engine/convert/ntfs_to_fat32/DirClusters.h"
#include "engine/convert/ntfs_to_fat32/ItemNames.h"
#include "engine/ntfs/DirectoryScan.h"
#include "engine/ntfs/FileTree.h"
#include "engine/ntfs/Layout.h"
#include "tests/ntfs/LogCapture.h"

namespace {

const uint32_t kClusterBytes = 4096;

struct Names {
    std::array<uint8_t, 11> shortName;
    bool longEntries;
};

class TreeBuilder {
public:
    FILE_ITEM* Root() const { return tree_.Root(); }

    FILE_ITEM* Add(FILE_ITEM* directory, const std::wstring& name, bool isDirectory,
                   uint8_t nameSpace = ntfs::kNameSpaceWin32, const std::wstring& dosName = L"") {
        FILE_ITEM* item = tree_.NewItem();
        tree_.SetLinkNames(item, WideToUtf16(name), WideToUtf16(dosName));
        item->linkNameSpace = nameSpace;
        item->isDirectory = isDirectory;
        item->number = next_++;
        FILE_ITEM** link = &directory->firstChild;
        while (*link)
            link = &(*link)->nextSibling;
        *link = item;
        return item;
    }

private:
    FileTree tree_;
    uint64_t next_ = 64;
};

// Every directory, each before those below it.
void Directories(FILE_ITEM* directory, std::vector<FILE_ITEM*>* out) {
    out->push_back(directory);
    for (FILE_ITEM* item = directory->firstChild; item; item = item->nextSibling)
        if (item->isDirectory)
            Directories(item, out);
}

std::vector<Names> NamesOf(const std::vector<FILE_ITEM*>& directories) {
    std::vector<Names> names;
    for (const FILE_ITEM* directory : directories)
        for (const FILE_ITEM* item = directory->firstChild; item; item = item->nextSibling)
            names.push_back({item->fatShortName, item->fatLongEntries});
    return names;
}

// Sixty folders in three levels, of names that need generated short names
// (many alike), names beyond ASCII, 8.3 names and Win32/DOS pairs.
void FillTree(TreeBuilder& tree) {
    FILE_ITEM* root = tree.Root();
    root->number = 5;
    for (int top = 0; top < 4; ++top) {
        FILE_ITEM* folder = tree.Add(root, L"Folder number " + std::to_wstring(top), true);
        for (int middle = 0; middle < 3; ++middle) {
            FILE_ITEM* sub = tree.Add(folder, L"Sub folder " + std::to_wstring(middle), true);
            for (int leaf = 0; leaf < 4; ++leaf) {
                FILE_ITEM* inner = tree.Add(sub, L"\u00c4rger " + std::to_wstring(leaf), true);
                for (int i = 0; i < 40; ++i)
                    tree.Add(inner, L"Document number " + std::to_wstring(i) + L".txt", false);
                tree.Add(inner, L"\u00fcber \u00e9t\u00e9.txt", false);
                tree.Add(inner, L"\u65e5\u672c\u8a9e.txt", false);
            }
            tree.Add(sub, L"readme.txt", false);
            tree.Add(sub, L"MAKEFILE", false, ntfs::kNameSpaceWin32AndDos);
        }
        tree.Add(folder, L"Long report of the year.docx", false, ntfs::kNameSpaceWin32, L"LONGRE~1.DOC");
        tree.Add(folder, L"Long report of the month.docx", false);
    }
}

TEST(DirNamingTest, TreeIsNamedAsDirectoryByDirectory) {
    TreeBuilder tree;
    FillTree(tree);
    std::vector<FILE_ITEM*> directories;
    Directories(tree.Root(), &directories);
    ASSERT_EQ(1u + 4u + 12u + 48u, directories.size());

    const uint64_t clusters = CountDirClusters(tree.Root(), kClusterBytes, true);
    const std::vector<Names> together = NamesOf(directories);

    for (FILE_ITEM* directory : directories)
        for (FILE_ITEM* item = directory->firstChild; item; item = item->nextSibling) {
            item->fatShortName = {};
            item->fatLongEntries = false;
        }
    uint64_t oneByOne = 0;
    for (FILE_ITEM* directory : directories)
        oneByOne += CountDirClusters(directory, kClusterBytes, false);
    const std::vector<Names> alone = NamesOf(directories);

    EXPECT_EQ(oneByOne, clusters);
    ASSERT_EQ(alone.size(), together.size());
    for (size_t i = 0; i < alone.size(); ++i) {
        EXPECT_NE(0, together[i].shortName[0]) << "item " << i << " has no short name";
        EXPECT_EQ(alone[i].shortName, together[i].shortName) << "item " << i;
        EXPECT_EQ(alone[i].longEntries, together[i].longEntries) << "item " << i;
    }
}

// Whichever directory a thread reaches first, the user hears of the first
// refused name in tree order, and the log holds that refusal alone.
TEST(DirNamingTest, FirstRefusalInTreeOrderIsTheOneReportedAndLogged) {
    // A refused name goes into the leaf folders at these places in tree
    // order: the first one's name must be told, the later ones' never.
    const struct {
        const char* why;
        std::vector<int> badFolders;
        uint8_t nameSpace;
        std::wstring firstName, laterName;
    } kCases[] = {
        {"forbidden character", {3, 40, 47}, ntfs::kNameSpaceWin32, L"what?.txt", L"later?.txt"},
        {"trailing dot", {0, 20}, ntfs::kNameSpaceWin32, L"notes.", L"later notes."},
        {"POSIX names that differ in case", {11, 12, 30}, ntfs::kNameSpacePosix, L"document NUMBER 7.TXT",
         L"DOCUMENT number 8.txt"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        TreeBuilder tree;
        FillTree(tree);
        std::vector<FILE_ITEM*> directories;
        Directories(tree.Root(), &directories);
        std::vector<FILE_ITEM*> leaves;
        for (FILE_ITEM* directory : directories)
            if (directory->LinkName().substr(0, 1) == u"\u00c4")
                leaves.push_back(directory);
        ASSERT_EQ(48u, leaves.size());
        for (size_t i = 0; i < c.badFolders.size(); ++i)
            tree.Add(leaves[c.badFolders[i]], i == 0 ? c.firstName : c.laterName, false, c.nameSpace);
        const std::string first = WideToAnsi(c.firstName);
        const std::string later = WideToAnsi(c.laterName);

        LogCapture log;
        try {
            CountDirClusters(tree.Root(), kClusterBytes, true);
            ADD_FAILURE() << "a name was let through";
        } catch (const SimpleException& e) {
            const std::string message = WideToAnsi(e.message);
            EXPECT_NE(std::string::npos, message.find("'" + first + "'")) << message;
            EXPECT_EQ(std::string::npos, message.find(later)) << message;
        }
        EXPECT_EQ(1u, log.Count("\n")) << log.Text();
        EXPECT_EQ(1u, log.Count(first)) << log.Text();
        EXPECT_EQ(0u, log.Count(later)) << log.Text();
    }
}

}  // namespace
