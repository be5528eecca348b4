#pragma once
// The refusals that need the complete list of writes, made before the first
// of them: a target that cannot be written, an image file on a file system
// without room for the blocks, an undo file on the target itself.
#include <vector>

#include "engine/convert/ConversionOptions.h"
#include "engine/write/UndoArea.h"

class CVolumeDevice;
class SectorWriteList;

// Throws SimpleException with a sentence for the user. With checkOnly
// (the dry run) no space is reserved, only counted. undoRuns: where undo
// data kept in the volume goes, also written.
void RefuseUnsafeWrites(CVolumeDevice* device, const SectorWriteList& writes, const std::vector<undo::SectorSpan>& undoRuns,
                        const ConversionOptions& options, bool checkOnly);

// The target's name for messages.
std::wstring TargetText(const ConversionOptions& options);

// Refuses a conversion whose undo data (bytes) does not fit in the room the
// present file system (fileSystem, "NTFS") leaves free (roomBytes needed).
[[noreturn]] void RefuseNoRoomForUndo(uint64_t bytes, uint64_t roomBytes, const wchar_t* fileSystem);

// Right before the first write to the volume: holds interrupts, writes the
// undo file if one is asked for, and stops with the volume unchanged when
// the caller's gate asks to.
void OpenWriting(CVolumeDevice* device, const SectorWriteList& writes, const ConversionOptions& options);
