#include "cli/UndoCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include "cli/InterruptGuard.h"
#include "cli/Messages.h"
#include "cli/RunLog.h"
#include "cli/VolumeDetails.h"
#include "common/SimpleException.h"
#include "common/TextConv.h"
#include "engine/convert/ntfs_to_fat32/ConvertJob.h"
#include "engine/volume/VolumeAccess.h"
#include "process/Log.h"
#include "process/LogFilePosix.h"

int RunUndoCommand(const ConvertOptions& options) {
    // Lives as long as the process: the logging facility keeps the sink.
    static CRunLog log(options.logFile.empty() ? DefaultLogPath() : options.logFile, options.debug,
                       options.logFile.empty());
    UseLogSink(&log);
    std::string whyNot;
    const VolumeHandle handle = OpenVolumePath(options.target, true, &whyNot);
    if (!IsOpenVolumeHandle(handle)) {
        Refuse(whyNot);
        return 1;
    }
    log.Begin(RunLogHeader("undo " + (options.undoFile.empty() ? "" : Quoted(options.undoFile) + " ") +
                           Quoted(options.target)));
    int status = 1;
    bool putBackNtfs = true;
    try {
        InterruptGuard guard;
        // Every check is made before the first write; from there on the
        // restore runs to its end.
        guard.HoldInterrupts();
        ConversionOptions conversion;
        conversion.targetName = options.target;
        UndoNtfsToFat32(handle, options.undoFile, conversion);
        // Undo data of a conversion to NTFS puts a FAT32 volume back.
        putBackNtfs = HasNtfsBootSector(handle);
        status = 0;
    } catch (const SimpleException& error) {
        Refuse("Cannot undo the conversion of " + Quoted(options.target) + ": " + ExceptionText(error));
    } catch (const std::bad_alloc&) {
        Refuse("Not enough memory to undo the conversion of " + Quoted(options.target) +
               ". Nothing was written, or the same undo can be run again.");
    } catch (const std::exception& error) {
        LogErrorA("undo ended by %s", error.what());
        Refuse("Undoing the conversion of " + Quoted(options.target) + " stopped because of an internal error (" +
               error.what() + "). The same undo can be run again.");
    }
    if (!ReleaseVolume(handle) && status == 0) {
        Refuse("Closing " + Quoted(options.target) + " failed: " + std::strerror(errno) + ".");
        status = 1;
    }
    if (status == 0)
        std::printf("%s is the %s volume it was before the conversion.\n", Quoted(options.target).c_str(),
                    putBackNtfs ? "NTFS" : "FAT32");
    return status;
}
