#include "engine/ntfs/VolumeTree.h"

#include <memory>
#include <string>

#include "common/SimpleException.h"
#include "engine/ntfs/FileRecord.h"

namespace {
const uint64_t kRootDirectoryRecord = 5;
}

FILE_ITEM* ScanVolumeTree(CNTFSVolume* volume, const ScanOptions& options) {
    totalfiles = 0;
    totaldirectories = 0;
    std::unique_ptr<CFileRecord> root(new CFileRecord(volume));
    if (!root->Load(kRootDirectoryRecord))
        throw SimpleException(std::wstring(L"Cannot read root directory of volume."), SimpleException::kUserMessage);
    root->attrMask = ntfs::kMaskRootDirectory;
    if (!root->ParseAttributes())
        throw SimpleException(std::wstring(L"Cannot parse attributes"), SimpleException::kUserMessage);
    // Freed with everything scanned so far if the scan refuses the volume.
    std::unique_ptr<FILE_ITEM, FileTreeDeleter> tree(new FILE_ITEM, &FreeTree);
    CFileRecord* rootRecord = root.get();
    SummarizeRecord(root, tree.get());
    ScanDirectory(rootRecord, volume, tree.get(), options);
    return tree.release();
}
