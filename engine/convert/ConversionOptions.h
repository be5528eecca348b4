#pragma once
// What a caller adds to a conversion: the name of the target for messages, an
// undo file, and a say in the moment the first byte is written.
#include <string>

class CVolumeDevice;

class IWriteGate {
public:
    virtual ~IWriteGate() {}
    // Everything is planned and checked and nothing is written yet. From here
    // on the run must not be cut short: a caller holds interrupts.
    virtual void HoldInterrupts() = 0;
    // Asked once, right before the first write to the volume (an undo file
    // is on disk by then): true stops the run with the volume unchanged.
    virtual bool StopRequested() = 0;
};

struct ConversionOptions {
    std::string targetName;  // names the volume in messages; may be empty
    // Where the old contents of what the conversion overwrites are saved:
    // by default in the volume itself (UndoArea.h), with undoFile in that
    // file instead, with noUndo nowhere.
    std::string undoFile;
    bool noUndo = false;
    bool KeepsUndoInVolume() const { return undoFile.empty() && !noUndo; }
    IWriteGate* gate = nullptr;
    // The device every sector goes through; null: one over the handle. Tests
    // put a device here that fails on chosen writes.
    CVolumeDevice* device = nullptr;
    // False for a device that is no file or disk of the system (an image in
    // memory): it is not checked for write protection or room, nor is the
    // undo file's place compared with it.
    bool systemTarget = true;
    // Keep items whose only names are POSIX names (as Linux NTFS drivers
    // write them) when FAT32 can hold those names; false refuses the volume,
    // as the Windows wizard does.
    bool posixOnlyNames = false;
};

// The options of a run over a device the caller built and keeps (an image in
// memory): no device of their own, and no system checks of the target.
inline ConversionOptions OverCallersDevice(const ConversionOptions& options) {
    ConversionOptions own = options;
    own.device = nullptr;
    own.systemTarget = false;
    return own;
}
