// make_undo_seeds SEEDS OUT NAME...: the undo reader's seeds. Each NAME is a
// seed of the conversion target (in SEEDS) whose volume converts; it is
// converted in memory, with its undo data kept in the volume, and written to
// OUT twice as an input of the same layout: NAME-converted, the finished
// FAT32 volume, and NAME-stopped, the same with its NTFS boot sector back (a
// conversion stopped before its last write, which the wizard offers back at
// its start).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "common/SimpleException.h"
#include "common/TextConv.h"
#include "tests/fuzz/FuzzEntry.h"
#include "tests/fuzz/MemoryVolume.h"
#include "tests/fuzz/UndoFuzzEntry.h"

namespace {

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_undo_seeds SEEDS OUT NAME...\n");
        return 2;
    }
    QuietFuzzLog();
    for (int i = 3; i < argc; ++i) {
        std::ifstream in(std::string(argv[1]) + "/" + argv[i], std::ios::binary);
        const std::string seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::unique_ptr<MemoryVolume> device =
            LayOutFuzzInput(reinterpret_cast<const uint8_t*>(seed.data()), seed.size());
        device->writesAllowed = true;
        try {
            ConvertNtfsToFat32(nullptr, *device, FuzzVolumeShape(*device), FuzzConversionOptions());
        } catch (const SimpleException& error) {
            std::fprintf(stderr, "%s did not convert: %s\n", argv[i], WideToAnsi(error.message).c_str());
            return 1;
        }
        const std::string out = std::string(argv[2]) + "/" + argv[i];
        if (!WriteFile(out + "-converted", EncodeFuzzVolume(*device)))
            return 1;
        std::copy(device->Original(0), device->Original(0) + CVolumeDevice::kSectorSize, device->Sector(0));
        if (!WriteFile(out + "-stopped", EncodeFuzzVolume(*device)))
            return 1;
    }
    return 0;
}
