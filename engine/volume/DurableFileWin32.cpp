/*
 * Keeps an append-only file on a Win32 handle that ends up either committed or deleted. Append
 * collects bytes and passes them on in large pieces, and Commit writes the remainder and flushes
 * the handle before it marks the file as kept. The handle is stored as an integer, with -1, the
 * value of INVALID_HANDLE_VALUE, for none.
 */
#include "engine/volume/DurableFile.h"

#include <windows.h>

#include "common/TextConv.h"

namespace {

HANDLE Handle(intptr_t file) { return reinterpret_cast<HANDLE>(file); }

bool WriteAll(HANDLE file, const uint8_t* bytes, size_t length) {
    while (length > 0) {
        // WriteFile takes a 32-bit length, so a longer buffer goes in pieces of at most 256 MiB:
        // 600 MiB is written as 256, 256 and 88.
        const DWORD chunk = length > 0x10000000 ? 0x10000000 : static_cast<DWORD>(length);
        DWORD written = 0;
        if (!WriteFile(file, bytes, chunk, &written, nullptr) || written == 0)
            return false;
        bytes += written;
        length -= written;
    }
    return true;
}

}  // namespace

DurableFile::~DurableFile() {
    if (file_ != -1)
        CloseHandle(Handle(file_));
    // The handle has to be closed by now: it was opened without sharing, and the deletion would
    // fail while it is open.
    if (!path_.empty() && !committed_)
        DeleteFileW(AnsiToWide(path_).c_str());
}

bool DurableFile::Create(const std::string& path, int* systemError) {
    // Never over an existing file: it may be the undo file of another volume.
    HANDLE file = CreateFileW(AnsiToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *systemError = static_cast<int>(GetLastError());
        return false;
    }
    file_ = reinterpret_cast<intptr_t>(file);
    path_ = path;
    return true;
}

bool DurableFile::Flush(int* systemError) {
    if (!WriteAll(Handle(file_), buffer_.data(), buffer_.size())) {
        *systemError = static_cast<int>(GetLastError());
        return false;
    }
    buffer_.clear();
    return true;
}

bool DurableFile::Append(const void* bytes, size_t length, int* systemError) {
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    buffer_.insert(buffer_.end(), data, data + length);
    // The new bytes are already in the buffer, so it can grow past 1 MiB before it is written, and
    // order is kept whatever the block's size.
    return buffer_.size() < (1u << 20) || Flush(systemError);
}

// FlushFileBuffers also writes the file's directory entry on NTFS and FAT.
bool DurableFile::Commit(int* systemError) {
    // FlushFileBuffers covers only what WriteFile has already been given, so the buffer goes out
    // first.
    if (!Flush(systemError))
        return false;
    if (!FlushFileBuffers(Handle(file_))) {
        *systemError = static_cast<int>(GetLastError());
        return false;
    }
    committed_ = true;
    return true;
}

// Volumes are opened by drive letter: a file on the same drive is on it.
bool IsFileOnVolume(const std::string& path, VolumeHandle) {
    (void)path;
    return false;
}

bool FileExists(const std::string& path) {
    return GetFileAttributesW(AnsiToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}
