#pragma once
// The writes of a conversion in steps, each flushed before the next, for a
// list whose writes come in step order (SectorWriteList): first the undo
// data kept in the volume, then step by step. The volume stays what it was
// until the first write that is not into free space; the first failed write
// or flush ends the run at once, never going on to a later step.
#include <cstdint>
#include <functional>
#include <string>

class CVolumeDevice;
class ProgressInforAssist;
class SectorWriteList;
class UndoCapture;

namespace undo {
struct Area;
}

struct WriteStepNames {
    const wchar_t* original;  // the file system the volume has before ("FAT32")
    const wchar_t* result;    // and after ("NTFS")
};

// stepOf(i): the step of write i, ascending over the list. capture and area:
// the undo data kept in the volume, or both null. Throws SimpleException:
// code 1 while the volume is still the original, code 2 (kPartlyConverted)
// after the first write over a sector the original uses.
void WriteInSteps(CVolumeDevice* device, const SectorWriteList& writes, const std::function<int(size_t)>& stepOf,
                  UndoCapture* capture, const undo::Area* area, ProgressInforAssist* assist,
                  const std::wstring& target, const WriteStepNames& names);
