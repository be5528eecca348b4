#pragma once
// The writes of a conversion, in the order that keeps the volume the NTFS
// volume it was, or restorable bit for bit, at every moment a run can stop
// (a kill, a power cut, a failed write):
//   1. the undo data kept in the volume, and the clusters NTFS does not use;
//      flush;
//   2. the locator of the undo data; flush;
//   3. the clusters NTFS uses, both FAT copies, FSInfo, the backup boot
//      sector; flush;
//   4. the boot sector; flush.
// Until step 2 nothing NTFS uses has changed. The first failed write or
// flush ends the run at once, never going on towards the boot sector.
#include <string>

class FinalWrites;
class NFat;
class ProgressInforAssist;
class UndoCapture;

namespace undo {
struct Area;
}

// capture and area: the undo data kept in the volume, or both null. Throws
// SimpleException: code 1 when nothing NTFS uses was written yet, code 2
// (kPartlyConverted) after that.
void WriteInOrder(NFat& fat, const FinalWrites& writes, UndoCapture* capture, const undo::Area* area,
                  ProgressInforAssist* assist, const std::wstring& target);
