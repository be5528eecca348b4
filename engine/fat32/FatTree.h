#pragma once
// A FAT32 volume's directory tree as read from disk, held compactly: one
// array of items, every name in one pool of UTF-16 units and every cluster
// run in one array, so that a folder of tens of thousands of files or a
// volume of millions costs a few dozen bytes per item besides its name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A run of clusters in FAT numbering (the first data cluster is 2), in the
// order of the file's data: the extent form a converter places data by.
struct FatRun {
    uint32_t firstCluster;
    uint32_t clusterCount;
};

// DOS date and time fields exactly as the directory entry holds them.
struct FatEntryTimes {
    uint8_t createTenths;  // 10 ms units, 0 to 199, added to createTime
    uint16_t createTime;
    uint16_t createDate;
    uint16_t accessDate;
    uint16_t writeTime;
    uint16_t writeDate;
};

struct FatItem {
    static constexpr uint32_t kNone = 0xFFFFFFFF;

    uint32_t parent = kNone;       // the root has none
    uint32_t firstChild = kNone;   // children in directory order
    uint32_t nextSibling = kNone;
    uint32_t nameStart = 0;        // in the tree's name pool
    uint16_t nameLength = 0;       // UTF-16 units
    bool hasLongName = false;      // else the name is the short name shown in its letter case
    uint8_t shortName[11] = {};    // the 8.3 field as stored (a leading 0x05 stands for 0xE5)
    uint8_t attributes = 0;
    uint8_t caseFlags = 0;         // byte 12: lower-case base (0x08) and extension (0x10)
    FatEntryTimes times = {};
    uint32_t firstCluster = 0;
    uint32_t size = 0;             // 0 for directories
    uint32_t firstRun = 0;         // in the tree's run array
    uint32_t runCount = 0;

    bool IsDirectory() const { return (attributes & 0x10) != 0; }
};

class FatTree {
public:
    FatTree();

    // Item 0 is the root directory.
    static constexpr uint32_t kRoot = 0;

    const FatItem& Item(uint32_t index) const { return items_[index]; }
    size_t ItemCount() const { return items_.size(); }
    // The item's name (long name, else short name) as UTF-16 units.
    std::u16string Name(uint32_t index) const;
    std::wstring WideName(uint32_t index) const;
    // The path from the root, names joined by '/'; the root's is empty.
    std::wstring Path(uint32_t index) const;
    const FatRun* Runs(uint32_t index) const { return runs_.data() + items_[index].firstRun; }

    // Building, for the reader.
    FatItem& MutableItem(uint32_t index) { return items_[index]; }
    // Whether one more item with a name of nameLength units fits the 32-bit
    // indexes of the arrays (a volume of 64 KiB clusters could hold more
    // directory entries than that).
    bool HasRoomFor(size_t nameLength) const;
    // Adds an item as the last child of parent, with its name; returns its index.
    uint32_t AddChild(uint32_t parent, const FatItem& item, const char16_t* name, size_t nameLength);
    // Sets the item's runs; they must be the last ones added.
    void SetRuns(uint32_t index, const std::vector<FatRun>& runs);
    // Bytes held by the arrays.
    size_t MemoryBytes() const;
    void Compact();

private:
    std::vector<FatItem> items_;
    std::vector<uint32_t> lastChild_;  // for appending in directory order; dropped by Compact
    std::vector<char16_t> names_;
    std::vector<FatRun> runs_;
};
