#include "engine/write/WriteChecks.h"

#include <cstring>
#include <vector>

#include "common/SimpleException.h"
#include "common/TextConv.h"
#include "common/WinFormat.h"
#include "engine/volume/DurableFile.h"
#include "engine/volume/VolumeDevice.h"
#include "engine/volume/WriteTarget.h"
#include "common/SizeText.h"
#include "engine/write/SectorWriteList.h"
#include "engine/write/UndoFile.h"
#include "process/Log.h"

std::wstring TargetText(const ConversionOptions& options) {
    return options.targetName.empty() ? std::wstring(L"the volume") : AnsiToWide(options.targetName);
}

void RefuseUnsafeWrites(CVolumeDevice* device, const SectorWriteList& writes, const std::vector<undo::SectorSpan>& undoRuns,
                        const ConversionOptions& options, bool checkOnly) {
    if (!options.systemTarget)
        return;
    const std::wstring target = TargetText(options);
    if (IsReadOnlyTarget(device->handle)) {
        LogErrorA("the target is read-only");
        throw SimpleException(FormatW(L"Cannot convert %s: it is read-only (write-protected). Nothing was written.",
                                      target.c_str()),
                              SimpleException::kUserMessage);
    }
    if (!options.undoFile.empty() && IsFileOnVolume(options.undoFile, device->handle))
        throw SimpleException(FormatW(L"The undo file %s cannot be kept on %s, the volume it undoes. Nothing was "
                                      L"written.",
                                      AnsiToWide(options.undoFile).c_str(), target.c_str()),
                              SimpleException::kUserMessage);
    if (!options.undoFile.empty() && FileExists(options.undoFile))
        throw SimpleException(FormatW(L"The undo file %s exists already: it may be the undo file of another "
                                      L"conversion. Please name a new file. Nothing was written.",
                                      AnsiToWide(options.undoFile).c_str()),
                              SimpleException::kUserMessage);
    std::vector<SectorSpan> spans;
    for (const SectorRun& run : MergedRuns(writes))
        spans.push_back(SectorSpan{run.sector, run.count});
    for (const undo::SectorSpan& run : undoRuns)
        spans.push_back(SectorSpan{run.sector, run.count});
    int error = 0;
    switch (ReserveSectorSpans(device->handle, spans, checkOnly, &error)) {
    case ReserveResult::kReserved:
        return;
    case ReserveResult::kNoSpace:
        LogErrorA("no space to reserve the blocks the conversion writes");
        throw SimpleException(L"There is not enough space on the file system that holds " + target,
                              SimpleException::kUserMessage);
    case ReserveResult::kFailed:
        LogErrorA("reserving the blocks the conversion writes failed, error %d", error);
        throw SimpleException(FormatW(L"Cannot reserve the space the conversion of %s needs (%s). Nothing was "
                                      L"written.",
                                      target.c_str(), AnsiToWide(std::strerror(error)).c_str()),
                              SimpleException::kUserMessage);
    }
}

void RefuseNoRoomForUndo(uint64_t bytes, uint64_t roomBytes, const wchar_t* fileSystem) {
    const std::wstring size = FormatSize(static_cast<int64_t>(bytes));
    const std::wstring room = FormatSize(static_cast<int64_t>(roomBytes));
    LogErrorA("no room for %I64u bytes of undo data", bytes);
    throw SimpleException(FormatW(L"The volume has too little free space for the undo data that would let the "
                                  L"conversion be put back (%s, taking %s of space %s leaves free). Free that "
                                  L"much space on it, or on the command line keep the undo data on another disk "
                                  L"with --undo FILE, or convert without a way back with --no-undo. Nothing was "
                                  L"written.",
                                  size.c_str(), room.c_str(), fileSystem),
                          SimpleException::kUserMessage);
}

void OpenWriting(CVolumeDevice* device, const SectorWriteList& writes, const ConversionOptions& options) {
    if (options.gate)
        options.gate->HoldInterrupts();
    if (!options.undoFile.empty())
        WriteUndoFile(options.undoFile, device, writes);
    if (options.gate && options.gate->StopRequested())
        throw SimpleException(FormatW(L"Stopped before the first write: %s is unchanged.",
                                      TargetText(options).c_str()),
                              SimpleException::kUserMessage);
}
