#include "tests/fuzz/FuzzEntry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli/TreeCommand.h"
#include "cli/VolumeDetails.h"
#include "common/SimpleException.h"
#include "common/TextConv.h"
#include "engine/convert/ntfs_to_fat32/ConvertJob.h"
#include "engine/ntfs/DirectoryScan.h"
#include "engine/ntfs/NTFSVolume.h"
#include "engine/ntfs/VolumeTree.h"
#include "process/Log.h"
#include "tests/fuzz/Fat32Check.h"
#include "tests/fuzz/FatFuzzEntry.h"
#include "tests/fuzz/MemoryVolume.h"
#include "tests/fuzz/NtfsFreeSectors.h"
#include "tests/fuzz/UndoRoundTrip.h"
#include "tests/fuzz/WriteOrder.h"

namespace {

const size_t kLengthField = 4;
const size_t kPieceHeader = 6;

uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

FILE* NullOutput() {
    static FILE* out = std::fopen("/dev/null", "w");
    return out;
}

}  // namespace

std::unique_ptr<MemoryVolume> LayOutFuzzInput(const uint8_t* data, size_t size) {
    uint64_t sectors = size >= kLengthField ? Le32(data) : 0;
    if (sectors < kMinFuzzSectors)
        sectors = kMinFuzzSectors;
    if (sectors > kMaxFuzzSectors)
        sectors = kMaxFuzzSectors;
    std::unique_ptr<MemoryVolume> volume(new MemoryVolume(sectors));
    size_t at = kLengthField;
    while (at + kPieceHeader <= size) {
        const uint64_t first = Le32(data + at) % sectors;
        const uint64_t count = Le16(data + at + 4);
        at += kPieceHeader;
        uint64_t bytes = count * CVolumeDevice::kSectorSize;
        if (bytes > size - at)
            bytes = size - at;
        const uint64_t room = (sectors - first) * CVolumeDevice::kSectorSize;
        std::memcpy(volume->Sector(first), data + at, static_cast<size_t>(bytes < room ? bytes : room));
        at += static_cast<size_t>(bytes);
    }
    return volume;
}

namespace {

[[noreturn]] void Fault(const char* what, const SimpleException& error) {
    std::fprintf(stderr, "FAULT: %s: %s\n", what, WideToAnsi(error.message).c_str());
    std::abort();
}

void FaultIf(const char* what, const std::string& why) {
    if (why.empty())
        return;
    std::fprintf(stderr, "FAULT: %s: %s\n", what, why.c_str());
    std::abort();
}

std::string Tree(MemoryVolume& device) {
    CNTFSVolume volume(&device);
    try {
        const std::unique_ptr<FileTree> tree = ScanVolumeTree(&volume);
        PrintTree(tree->Root(), NullOutput(), TreeStyle::kEscaped);
    } catch (const SimpleException& error) {
        return WideToAnsi(error.message);
    }
    return std::string();
}

bool Details(MemoryVolume& device) {
    VolumeDetails details;
    if (!ReadVolumeDetails(device, static_cast<int64_t>(device.Sectors()), &details))
        return false;
    std::fputs(FormatDetailsBlock("fuzz", details).c_str(), NullOutput());
    return true;
}

}  // namespace

VolumeShape FuzzVolumeShape(const MemoryVolume& device) {
    VolumeShape shape;
    shape.sectors = static_cast<int64_t>(device.Sectors());
    shape.geometry = {0, 12 /* FixedMedia */, 255, 63, CVolumeDevice::kSectorSize};
    return shape;
}

ConversionOptions FuzzConversionOptions() {
    ConversionOptions options;
    options.targetName = "fuzz.img";
    options.posixOnlyNames = true;
    return options;
}

namespace {

// A finished conversion: a sound FAT32 volume written in the safe order, and
// its own undo data gives back the NTFS volume.
void CheckConverted(MemoryVolume& device, const NtfsFreeSectors& ntfsFree) {
    FaultIf("the converted volume is not sound FAT32", CheckFat32Volume(device));
    // The engine's own FAT32 reader takes what its converter wrote.
    FaultIf("the FAT32 reader refuses the converted volume", ReadAndCheckFat(device));
    FaultIf("the conversion wrote out of order", CheckWriteOrder(device.Events(), ntfsFree));
    std::vector<UndoRun> runs;
    std::string why;
    if (!ReadUndoRuns(device, &runs, &why))
        FaultIf("the undo data kept in the volume cannot be followed", why);
    try {
        UndoNtfsToFat32(device);
    } catch (const SimpleException& error) {
        Fault("the undo from the volume's own undo data failed", error);
    }
    FaultIf("the undo did not give back the NTFS volume", CheckUndone(device, ntfsFree, runs));
}

}  // namespace

void QuietFuzzLog() { UseFileLog("/dev/null"); }

FuzzOutcome RunFuzzInput(const uint8_t* data, size_t size) {
    std::unique_ptr<MemoryVolume> device = LayOutFuzzInput(data, size);
    const VolumeShape shape = FuzzVolumeShape(*device);
    const ConversionOptions options = FuzzConversionOptions();
    FuzzOutcome outcome;
    outcome.tree = Tree(*device);
    outcome.detailsRead = Details(*device);
    try {
        PlanNtfsToFat32(nullptr, *device, shape, options);
    } catch (const SimpleException& error) {
        outcome.dryRun = WideToAnsi(error.message);  // refused before anything was written: fine
        return outcome;
    }
    const NtfsFreeSectors ntfsFree(*device);
    device->writesAllowed = true;
    try {
        ConvertNtfsToFat32(nullptr, *device, shape, options);
    } catch (const SimpleException& error) {
        if (device->written)
            Fault("the conversion stopped after it had started writing", error);
        outcome.conversion = WideToAnsi(error.message);
        return outcome;
    }
    CheckConverted(*device, ntfsFree);
    outcome.checked = true;
    return outcome;
}
