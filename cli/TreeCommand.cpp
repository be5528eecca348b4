#include "cli/TreeCommand.h"

#include <cstdio>
#include <memory>
#include <string>

#include "cli/Messages.h"
#include "cli/RunLog.h"
#include "cli/Terminal.h"
#include "cli/VolumeDetails.h"
#include "common/PrintableText.h"
#include "common/SimpleException.h"
#include "common/TextConv.h"
#include "common/Utf.h"
#include "engine/ntfs/DirectoryScan.h"
#include "engine/ntfs/NTFSVolume.h"
#include "engine/ntfs/VolumeTree.h"
#include "engine/volume/VolumeAccess.h"
#include "engine/volume/VolumeDevice.h"

using namespace ntfs;

namespace {

void PrintItems(const FILE_ITEM* item, const std::string& parentPath, FILE* out, TreeStyle style) {
    for (; item; item = item->nextSibling) {
        const std::string name = WideToAnsi(Utf16ToWide(item->LinkName()));
        const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        std::string dos = item->linkDosNameLength == 0 ? "-" : WideToAnsi(Utf16ToWide(item->LinkDosName()));
        const std::string size = item->isDirectory ? "dir" : std::to_string(item->data.size);
        const std::string shownPath = style == TreeStyle::kEscaped ? EscapeControls(path) : path;
        if (style == TreeStyle::kEscaped)
            dos = EscapeControls(dos);
        std::fprintf(out, "%s\t%s\t%s\t%llu", shownPath.c_str(), dos.c_str(), size.c_str(),
                     static_cast<unsigned long long>(item->number));
        std::fputc(style == TreeStyle::kNullEnded ? '\0' : '\n', out);
        PrintItems(item->firstChild, path, out, style);
    }
}

}  // namespace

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
        Refuse(Quoted(target) + " is not an NTFS volume (no NTFS boot sector).");
        ReleaseVolume(handle);
        return 1;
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
