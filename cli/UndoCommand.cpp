#include "cli/UndoCommand.h"

#include <cstdio>
#include <cstring>

#include "cli/InterruptGuard.h"
#include "common/SimpleException.h"
#include "common/TextConv.h"
#include "engine/fat32/ConvertJob.h"
#include "engine/volume/VolumeAccess.h"
#include "process/Log.h"

int RunUndoCommand(const std::string& undoFile, const std::string& target) {
    UseFileLog("DefaultLog.log");
    std::string whyNot;
    const VolumeHandle handle = OpenVolumePath(target, true, &whyNot);
    if (!IsOpenVolumeHandle(handle)) {
        std::fprintf(stderr, "vuzazeduvu: %s\n", whyNot.c_str());
        return 1;
    }
    int status = 1;
    try {
        InterruptGuard guard;
        // Every check is made before the first write; from there on the
        // restore runs to its end.
        guard.HoldInterrupts();
        ConversionOptions options;
        options.targetName = target;
        UndoNtfsToFat32(handle, undoFile, options);
        std::printf("%s is the NTFS volume it was before the conversion.\n", target.c_str());
        status = 0;
    } catch (const SimpleException& error) {
        std::fprintf(stderr, "vuzazeduvu: %s\n", WideToAnsi(error.message).c_str());
    }
    ReleaseVolume(handle);
    return status;
}
