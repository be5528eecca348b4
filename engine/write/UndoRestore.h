#pragma once
// Puts a volume back as it was, NTFS or FAT32, from an undo stream
// (UndoStream.h), after a finished conversion or one stopped at any write.
#include <cstdint>
#include <string>

#include "engine/write/UndoArea.h"
#include "engine/write/UndoStream.h"

class CVolumeDevice;

struct RestoreSource {
    undo::Source* stream = nullptr;
    // How messages name the undo data: "the undo file x" or "the undo data
    // on x".
    std::wstring name;
    // For undo data in the volume: its locator and where its runs are read
    // from (the same object as stream).
    const undo::Locator* locator = nullptr;
    undo::AreaSource* area = nullptr;
};

// Checks the whole stream and every sector it names against the volume
// before the first write, and throws SimpleException, with the volume
// untouched, for a damaged stream, another volume or one changed since the
// conversion. Then writes every old sector back but the boot sector and
// the locator, flushes, writes the original boot sector, flushes, and last the
// locator's old contents; the undo area's clusters that held zeros get them
// back. The first failed write or flush stops it with a sentence that says
// the volume is not whole yet and is to be put back again.
// The stream is read a record at a time: memory does not grow with it.
void RestoreFromStream(const RestoreSource& source, CVolumeDevice* device, const std::wstring& target);

// Only the checks, writing nothing: the same refusals.
void CheckUndoStream(const RestoreSource& source, CVolumeDevice* device, const std::wstring& target);
