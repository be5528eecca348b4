// Undo data kept in a volume is anyone's bytes: a table of crafted locators,
// links and stream headers over a real conversion (the demo volume,
// converted in memory and stopped just before its boot sector), each
// resealed with its own checksum so that the check under test is the one
// that must catch it. Every one is refused with a sentence, before anything
// is written (the image's bytes unchanged), and the wizard's start-up,
// which reads a few sectors only, offers none whose locator leads nowhere.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "common/Crc32.h"
#include "common/SimpleException.h"
#include "common/TextConv.h"
#include "engine/convert/ntfs_to_fat32/ConvertJob.h"
#include "engine/fat32/Layout.h"
#include "engine/write/UndoArea.h"
#include "tests/fuzz/FuzzEntry.h"
#include "tests/fuzz/MemoryVolume.h"
#include "tests/fuzz/UndoFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace {

using fat32::le32;
using fat32::le64;
using fat32::putLe32;
using fat32::putLe64;

const char kDamaged[] = "is damaged or is not undo data";
const char kNone[] = "holds no undo data";
const char kNotOurs[] = "is not the volume";

// The demo volume converted in memory, with its NTFS boot sector back.
const std::string& StoppedConversion() {
    static const std::string bytes = [] {
        QuietFuzzLog();
        const std::string seed = ReadWholeFile(std::string(VZ_FUZZ_DIR) + "/seeds/e2e-demo");
        std::unique_ptr<MemoryVolume> device =
            LayOutFuzzInput(reinterpret_cast<const uint8_t*>(seed.data()), seed.size());
        device->writesAllowed = true;
        ConvertNtfsToFat32(nullptr, *device, FuzzVolumeShape(*device), FuzzConversionOptions());
        std::memcpy(device->Sector(0), device->Original(0), CVolumeDevice::kSectorSize);
        return EncodeFuzzVolume(*device);
    }();
    return bytes;
}

// The parts a case changes, in the volume itself.
struct Undo {
    MemoryVolume& volume;
    undo::Locator locator;
    uint8_t* Link() { return volume.Sector(locator.firstSector); }
    uint8_t* Header() { return Link() + undo::kLinkBytes; }
    void SealLocator() {
        const fat32::SectorImage sector = undo::BuildLocatorSector(locator);
        std::memcpy(volume.Sector(undo::kLocatorSector), sector.data(), sector.size());
    }
    void SealLink() { putLe32(Link() + 28, Crc32(Link(), 28)); }
    void SealHeader() { putLe32(Header() + 60, Crc32(Header(), 60)); }
    // The first run cut to its first sector, so that the stream must go on
    // through the link's next run.
    void OneSectorFirstRun() {
        locator.firstCount = 1;
        SealLocator();
    }
};

struct Case {
    const char* why;
    std::function<void(Undo&)> craft;
    const char* refusal;  // a part of the sentence
    bool offered;         // whether the start-up's look still finds undo data
};

const Case kCases[] = {
    {"the locator's checksum", [](Undo& u) { u.volume.Sector(undo::kLocatorSector)[100] ^= 1; }, kNone, false},
    {"a locator whose first run starts past the volume's end",
     [](Undo& u) { u.locator.firstSector = u.volume.Sectors() + 8, u.SealLocator(); }, kNone, false},
    {"a locator whose first run runs past the end",
     [](Undo& u) { u.locator.firstCount = static_cast<uint32_t>(u.volume.Sectors() - u.locator.firstSector + 1), u.SealLocator(); },
     kNone, false},
    {"a locator whose first run lies over the boot sectors",
     [](Undo& u) { u.locator.firstSector = 6, u.SealLocator(); }, kNone, false},
    {"a locator with a stream longer than the volume",
     [](Undo& u) { u.locator.streamBytes = u.volume.Sectors() * 512 + 512, u.SealLocator(); }, kNone, false},
    {"a locator with a stream cut short",
     [](Undo& u) { u.locator.streamBytes = undo::kHeaderBytes + undo::kTrailerBytes, u.SealLocator(); }, kDamaged,
     true},
    {"a locator that names another volume than its stream",
     [](Undo& u) { u.locator.volume.ntfsSerial ^= 1, u.SealLocator(); }, kDamaged, false},
    {"a locator naming a volume of another size",
     [](Undo& u) { u.locator.volume.volumeSectors -= 1, u.SealLocator(); }, kDamaged, false},
    {"nonzero bytes where the locator has zeros",
     [](Undo& u) { u.SealLocator(), u.volume.Sector(undo::kLocatorSector)[200] = 1,
                   putLe32(u.volume.Sector(undo::kLocatorSector) + 508, Crc32(u.volume.Sector(undo::kLocatorSector), 508)); },
     kNone, false},
    {"the first link's checksum", [](Undo& u) { u.Link()[9] ^= 1; }, kDamaged, false},
    {"a first link numbered 1", [](Undo& u) { putLe32(u.Link() + 24, 1), u.SealLink(); }, kDamaged, false},
    {"a link to a run past the volume's end",
     [](Undo& u) { u.OneSectorFirstRun(), putLe64(u.Link() + 8, u.volume.Sectors() + 5), putLe32(u.Link() + 16, 1), u.SealLink(); },
     kDamaged, true},
    {"a link to a run that runs past the end",
     [](Undo& u) { u.OneSectorFirstRun(), putLe64(u.Link() + 8, u.volume.Sectors() - 1), putLe32(u.Link() + 16, 2), u.SealLink(); },
     kDamaged, true},
    {"a link back to its own run (a loop)",
     [](Undo& u) { u.OneSectorFirstRun(), putLe64(u.Link() + 8, u.locator.firstSector), putLe32(u.Link() + 16, 1), u.SealLink(); },
     kDamaged, true},
    {"a link back to the locator's sector",
     [](Undo& u) { u.OneSectorFirstRun(), putLe64(u.Link() + 8, undo::kLocatorSector), putLe32(u.Link() + 16, 1), u.SealLink(); },
     kDamaged, true},
    {"the stream header's checksum", [](Undo& u) { u.Header()[40] ^= 1; }, kDamaged, false},
    {"a header counting records past the stream's end",
     [](Undo& u) { putLe64(u.Header() + 32, le64(u.Header() + 32) + 1000000), u.SealHeader(); }, kDamaged, true},
    {"a header counting fewer records than there are",
     [](Undo& u) { putLe64(u.Header() + 32, le64(u.Header() + 32) - 1), u.SealHeader(); }, kDamaged, true},
    {"a header whose sectors do not add up",
     [](Undo& u) { putLe64(u.Header() + 40, le64(u.Header() + 40) + 1), u.SealHeader(); }, kDamaged, true},
    {"nonzero bytes where the header has zeros",
     [](Undo& u) { u.Header()[50] = 1, u.SealHeader(); }, kDamaged, false},
    {"a header and locator naming a larger volume",
     [](Undo& u) {
         const uint64_t sectors = le64(u.Header() + 8) + 1;
         putLe64(u.Header() + 8, sectors), u.SealHeader();
         u.locator.volume.volumeSectors = sectors, u.SealLocator();
     },
     kNotOurs, false},
    {"a record's bytes", [](Undo& u) { u.Header()[undo::kHeaderBytes + 300] ^= 0x40; }, kDamaged, true},
};

TEST(UndoHostileTest, CraftedUndoDataIsRefusedWithNothingWritten) {
    const std::string& stopped = StoppedConversion();
    for (const Case& c : kCases) {
        std::unique_ptr<MemoryVolume> volume =
            LayOutFuzzInput(reinterpret_cast<const uint8_t*>(stopped.data()), stopped.size());
        Undo parts{*volume, undo::Locator()};
        ASSERT_TRUE(undo::ParseLocatorSector(volume->Sector(undo::kLocatorSector), &parts.locator));
        c.craft(parts);
        const std::string before = EncodeFuzzVolume(*volume);

        volume->sectorsRead = 0;
        const bool offered = FindUndoData(*volume) == UndoState::kInterrupted && UndoDataBegins(*volume);
        EXPECT_EQ(c.offered, offered) << c.why;
        EXPECT_LE(volume->sectorsRead, kMostStartUpSectors) << c.why;

        volume->writesAllowed = true;
        try {
            UndoNtfsToFat32(*volume);
            ADD_FAILURE() << c.why << ": put back";
        } catch (const SimpleException& error) {
            const std::string sentence = WideToAnsi(error.message);
            EXPECT_NE(std::string::npos, sentence.find(c.refusal)) << c.why << ": " << sentence;
            EXPECT_NE(std::string::npos, sentence.find("Nothing was written.")) << c.why << ": " << sentence;
        }
        EXPECT_FALSE(volume->written) << c.why;
        EXPECT_EQ(before, EncodeFuzzVolume(*volume)) << c.why << ": the image changed";
    }
}

// The same volume uncrafted: offered and put back, so that every refusal
// above is the craft's doing.
TEST(UndoHostileTest, TheUncraftedVolumeIsOfferedAndPutBack) {
    const std::string& stopped = StoppedConversion();
    const UndoFuzzOutcome outcome = RunUndoFuzzInput(reinterpret_cast<const uint8_t*>(stopped.data()), stopped.size());
    EXPECT_EQ(UndoState::kInterrupted, outcome.state);
    EXPECT_TRUE(outcome.begins);
    EXPECT_EQ("", outcome.refusal);
}

}  // namespace
