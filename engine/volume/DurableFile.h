#pragma once
// A file written so that it survives a power loss once Commit returns: the
// undo file of a conversion, which must be on disk before the volume is
// written.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/volume/VolumeHandle.h"

class DurableFile {
public:
    DurableFile() = default;
    ~DurableFile();  // closes; an uncommitted file is removed
    DurableFile(const DurableFile&) = delete;
    DurableFile& operator=(const DurableFile&) = delete;

    // Creates the file, which must not exist yet. On failure *systemError is set.
    bool Create(const std::string& path, int* systemError);
    bool Append(const void* bytes, size_t length, int* systemError);
    // Writes out what is buffered and flushes the file and its folder to disk.
    bool Commit(int* systemError);

private:
    bool Flush(int* systemError);

    std::string path_;
    intptr_t file_ = -1;
    bool committed_ = false;
    std::vector<uint8_t> buffer_;
};

bool FileExists(const std::string& path);


// Whether the file at path (which need not exist yet) would be stored on the
// volume behind the handle, or is the volume's image file itself.
bool IsFileOnVolume(const std::string& path, VolumeHandle volume);
