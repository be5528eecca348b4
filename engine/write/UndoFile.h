#pragma once
// The undo file of a conversion (`--undo FILE`): the undo stream
// (UndoStream.h) with the old contents of every sector the conversion
// writes, in a file on another disk.
#include <string>

class CVolumeDevice;
class SectorWriteList;

// Writes the undo file for the writes and flushes it and its folder to
// disk. Throws SimpleException when the file cannot be made; nothing is
// written to the volume then.
void WriteUndoFile(const std::string& path, CVolumeDevice* device, const SectorWriteList& writes);

// Puts back the volume behind the device from the undo file at path
// (RestoreFromStream). targetName names the volume in messages.
void RestoreFromUndoFile(const std::string& path, CVolumeDevice* device, const std::string& targetName);
