#pragma once
// Whether Windows has finished with an NTFS volume. A volume that is marked
// dirty, whose journal still holds changes, or on which Windows hibernates
// (or "fast startup" left it) has parts of its state outside the structures
// this reader sees; converting it could lose them.
#include <cstddef>
#include <cstdint>

class CFileRecord;
class CNTFSVolume;

// True when the first bytes of $LogFile (size bytes, both restart pages;
// fixups are applied to the buffer) say the volume is clean: the newer valid
// restart page has no client in use or carries the clean flag. With no valid
// restart page the log counts as clean only if every byte is 0xFF, as mkntfs
// leaves it and ntfs-3g resets it.
bool LogFileIsClean(uint8_t* bytes, size_t size);

// Refuses (SimpleException, code 1, asking for chkdsk or a full shutdown)
// a volume with the dirty bit in $VOLUME_INFORMATION, a $LogFile that is not
// clean, or a hiberfil.sys in the root (its record parsed with its index)
// that begins with "hibr" or "HIBR".
void RefuseUnfinishedVolume(CNTFSVolume* volume, CFileRecord& root);
