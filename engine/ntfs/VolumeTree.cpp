/*
 * Builds the tree of an NTFS volume from its root directory down: the root's record is loaded and
 * parsed, summarized into the tree's root node, and then used as the start of the directory scan.
 * ScanVolumeTree runs both stages, which can also be called one by one. Ownership stays in
 * unique_ptr throughout, so an exception frees the record and the unfinished tree.
 */
#include "engine/ntfs/VolumeTree.h"

#include <string>

#include "common/SimpleException.h"
#include "engine/ntfs/FileRecord.h"

namespace {
const uint64_t kRootDirectoryRecord = 5;
}

std::unique_ptr<CFileRecord> LoadRootDirectory(CNTFSVolume* volume) {
    std::unique_ptr<CFileRecord> root(new CFileRecord(volume));
    if (!root->Load(kRootDirectoryRecord))
        throw SimpleException(std::wstring(L"Cannot read root directory of volume."), SimpleException::kUserMessage);
    root->attrMask = ntfs::kMaskRootDirectory;
    if (!root->ParseAttributes())
        throw SimpleException(std::wstring(L"Cannot parse attributes"), SimpleException::kUserMessage);
    return root;
}

std::unique_ptr<FileTree> ScanRootTree(std::unique_ptr<CFileRecord>& root, CNTFSVolume* volume,
                                       const ScanOptions& options) {
    std::unique_ptr<FileTree> tree(new FileTree);
    // The root's mask leaves out $DATA, so the summary never takes the record.
    CFileRecord* rootRecord = root.get();
    SummarizeRecord(root, tree->Root(), *tree);
    ScanDirectory(rootRecord, volume, *tree, tree->Root(), options);
    return tree;
}

std::unique_ptr<FileTree> ScanVolumeTree(CNTFSVolume* volume, const ScanOptions& options) {
    // These counters outlive the call, so a second scan must not start from the first one's
    // totals.
    totalfiles = 0;
    totaldirectories = 0;
    std::unique_ptr<CFileRecord> root = LoadRootDirectory(volume);
    return ScanRootTree(root, volume, options);
}
