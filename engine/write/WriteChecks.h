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
