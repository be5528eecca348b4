#include "cli/TreeCommand.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/Messages.h"
#include "cli/RunLog.h"
#include "cli/Terminal.h"
#include "cli/VolumeDetails.h"
#include "common/PrintableText.h"
#include "common/SimpleException.h"
#include "common/TextConv.h"
#include "common/Utf.h"
#include "engine/fat32/FatBootRecord.h"
#include "engine/fat32/FatVolumeReader.h"
#include "engine/fat32/FolderNames.h"
#include "engine/ntfs/DirectoryScan.h"
#include "engine/ntfs/NTFSVolume.h"
#include "engine/ntfs/VolumeTree.h"
#include "engine/volume/VolumeAccess.h"
#include "engine/volume/VolumeDevice.h"

using namespace ntfs;

namespace {

void PrintLine(const std::string& path, const std::string& dosName, const std::string& size, uint64_t number,
               FILE* out, TreeStyle style);

void PrintItems(const FILE_ITEM* item, const std::string& parentPath, FILE* out, TreeStyle style) {
    for (; item; item = item->nextSibling) {
        const std::string name = WideToAnsi(Utf16ToWide(item->LinkName()));
        const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        const std::string dos = item->linkDosNameLength == 0 ? "-" : WideToAnsi(Utf16ToWide(item->LinkDosName()));
        const std::string size = item->isDirectory ? "dir" : std::to_string(item->data.size);
        PrintLine(path, dos, size, item->number, out, style);
        PrintItems(item->firstChild, path, out, style);
    }
}

void PrintLine(const std::string& path, const std::string& dosName, const std::string& size, uint64_t number,
               FILE* out, TreeStyle style) {
    const bool escaped = style == TreeStyle::kEscaped;
    std::fprintf(out, "%s\t%s\t%s\t%llu", escaped ? EscapeControls(path).c_str() : path.c_str(),
                 escaped ? EscapeControls(dosName).c_str() : dosName.c_str(), size.c_str(),
                 static_cast<unsigned long long>(number));
    std::fputc(style == TreeStyle::kNullEnded ? '\0' : '\n', out);
}

int ListFat32(VolumeHandle handle, const std::string& target, bool nullEnded) {
    CVolumeDevice device(handle, 0);
    try {
        const std::unique_ptr<FatVolume> volume = ReadFatVolume(&device);
        const std::wstring state = FatStateRefusal(*volume);
        if (!state.empty())
            Refuse("note: " + Quoted(target) + ": " + WideToAnsi(state));
        const TreeStyle style = nullEnded ? TreeStyle::kNullEnded
                                : IsTerminal(stdout) ? TreeStyle::kEscaped
                                                     : TreeStyle::kExact;
        PrintFatTree(volume->tree, stdout, style);
    } catch (const SimpleException& error) {
        Refuse("Cannot read " + Quoted(target) + ": " + WideToAnsi(error.message));
        return 1;
    }
    return 0;
}

}  // namespace

void PrintFatTree(const FatTree& tree, FILE* out, TreeStyle style) {
    // Depth first, each folder's items in directory order, without recursion:
    // a chain of nested folders is as deep as the volume makes it.
    struct Pending {
        uint32_t item;
        std::string parentPath;
    };
    std::vector<Pending> stack;
    std::vector<uint32_t> children;
    const auto pushChildren = [&](uint32_t folder, const std::string& path) {
        children.clear();
        for (uint32_t child = tree.Item(folder).firstChild; child != FatItem::kNone; child = tree.Item(child).nextSibling)
            children.push_back(child);
        for (size_t i = children.size(); i-- > 0;)
            stack.push_back(Pending{children[i], path});
    };
    pushChildren(FatTree::kRoot, std::string());
    while (!stack.empty()) {
        const Pending next = stack.back();
        stack.pop_back();
        const FatItem& item = tree.Item(next.item);
        const std::string name = WideToAnsi(tree.WideName(next.item));
        const std::string path = next.parentPath.empty() ? name : next.parentPath + "/" + name;
        std::string dosName = "-";
        std::u16string shortName;
        if (item.hasLongName && ShortNameUnits(item.shortName, &shortName))
            dosName = WideToAnsi(std::wstring(shortName.begin(), shortName.end()));
        PrintLine(path, dosName, item.IsDirectory() ? "dir" : std::to_string(item.size), item.firstCluster, out, style);
        if (item.IsDirectory())
            pushChildren(next.item, path);
    }
}

void PrintTree(const FILE_ITEM* root, FILE* out, TreeStyle style) { PrintItems(root->firstChild, "", out, style); }

int RunTreeCommand(const std::string& target, bool debug, bool nullEnded) {
    // Reading writes nothing, not even a log file; --debug shows the lines.
    static CRunLog log(std::string(), debug);
    UseLogSink(&log);
    std::string whyNot;
    const VolumeHandle handle = OpenVolumePath(target, false, &whyNot);
    if (!IsOpenVolumeHandle(handle)) {
        Refuse(whyNot);
        return 1;
    }
    if (!HasNtfsBootSector(handle)) {
        int status = 1;
        if (HasFat32BootSector(handle))
            status = ListFat32(handle, target, nullEnded);
        else
            Refuse(Quoted(target) + " is neither an NTFS nor a FAT32 volume (no NTFS or FAT32 boot sector).");
        ReleaseVolume(handle);
        return status;
    }
    // The device borrows the handle (no drive letter); it is closed below.
    int status = 0;
    {
        CVolumeDevice device(handle, 0);
        CNTFSVolume volume(&device);
        try {
            // What `convert` keeps by default: POSIX-only names too.
            ScanOptions scan;
            scan.posixOnlyNames = true;
            const std::unique_ptr<FileTree> tree = ScanVolumeTree(&volume, scan);
            const TreeStyle style = nullEnded            ? TreeStyle::kNullEnded
                                    : IsTerminal(stdout) ? TreeStyle::kEscaped
                                                         : TreeStyle::kExact;
            PrintTree(tree->Root(), stdout, style);
        } catch (const SimpleException& error) {
            Refuse("Cannot read " + Quoted(target) + ": " + WideToAnsi(error.message));
            status = 1;
        }
    }
    ReleaseVolume(handle);
    return status;
}
