// Builds an NTFS image from nothing with the engine's writer: file data is
// first placed in chosen clusters (fragmented, empty, resident), then the
// writer lays the metadata around it. Writes the image and, for the checks
// by other tools, a manifest of what each item must read back as, and the
// expected bytes of every file. Fails when the writer puts a sector into a
// cluster that holds file data or is marked in use.
//
//   ntfs_writer_image mixed|bigdir SECTOR CLUSTER IMAGE OUTDIR [FILES]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/SimpleException.h"
#include "common/Utf.h"
#include "engine/ntfs/NtfsVolumeWriter.h"

using namespace ntfs;

namespace {

// Sparse images: 64 MiB, or 8192 clusters where clusters are large; a
// record per file besides: 512 MiB for the large folder.
uint64_t VolumeBytes(uint32_t clusterBytes, bool bigFolder) {
    // 8192 clusters reach 64 MiB at 8 KiB each, so the smaller size starts to grow only above
    // that: 16 KiB clusters give 128 MiB. The 512 MiB size holds up to 64 KiB clusters. The ull
    // factor makes the product 64 bits wide.
    return std::max<uint64_t>(bigFolder ? 512ull << 20 : 64ull << 20, 8192ull * clusterBytes);
}

// Hands out clusters, writes file data into them and remembers what it gave away. The image must
// be open and the cluster fields set before File is called, because File writes its data at once.
// CheckedImageSink later reads the same taken marks.
struct Builder {
    uint32_t clusterBytes;
    uint32_t recordSize;  // the writer's: 1024, or one 4096-byte sector
    uint64_t clusterCount;
    // The next cluster to hand out. It only moves up, so two runs can never overlap.
    uint64_t nextLcn;
    std::vector<uint8_t> taken;  // per cluster: 1 = file data or in use
    int image = -1;
    std::string outDir;
    std::ofstream manifest;
    // Files recorded so far, and so also the name of the next file under data.
    unsigned dataFiles = 0;
    // A fixed start makes a run with the same arguments produce the same file bytes.
    uint64_t seed = 1;

    // A linear congruential generator modulo 2^64. The top byte is taken because the low bits of
    // such a generator repeat after short periods.
    uint8_t NextByte() {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint8_t>(seed >> 56);
    }

    // Cuts the request into runs of at most pieceClusters and skips gap clusters after each one.
    // Six clusters with pieces of 1 and a gap of 3 from cluster n give runs at n, n+4 and so on to
    // n+20. The gaps stay unmarked, so the writer may use them. Zero clusters give an empty list.
    std::vector<ClusterRun> Place(uint64_t clusters, uint64_t pieceClusters, uint64_t gap) {
        std::vector<ClusterRun> runs;
        while (clusters > 0) {
            const uint64_t count = std::min(clusters, pieceClusters);
            // Must come before the marking below, which would otherwise run past the end of taken.
            // Exit code 2 keeps trouble with the setup apart from 1, a failure of the writer.
            if (nextLcn + count > clusterCount) {
                std::fprintf(stderr, "test volume too small\n");
                std::exit(2);
            }
            runs.push_back({nextLcn, count});
            for (uint64_t c = 0; c < count; ++c)
                taken[nextLcn + c] = 1;
            // The gap is added after the last piece too, so the next file does not start right
            // behind this one.
            nextLcn += count + gap;
            clusters -= count;
        }
        return runs;
    }

    // Uses up the bytes in the order of the runs, so the first run holds the start of the file.
    void WriteData(const std::vector<ClusterRun>& runs, const std::vector<uint8_t>& bytes) {
        uint64_t offset = 0;
        for (const ClusterRun& run : runs) {
            // The chunk covers the whole run and starts as zeros, so the tail behind the end of
            // the file is written as zeros: a 77-byte file in a 4096-byte cluster is followed by
            // 4019 of them.
            std::vector<uint8_t> chunk(run.count * clusterBytes, 0);
            for (uint64_t i = 0; i < chunk.size() && offset + i < bytes.size(); ++i)
                chunk[i] = bytes[offset + i];
            // The volume starts at byte 0 of the image, so a cluster number times the cluster size
            // is the file offset. A short write counts as a failure.
            if (pwrite(image, chunk.data(), chunk.size(), static_cast<off_t>(run.lcn * clusterBytes)) !=
                static_cast<ssize_t>(chunk.size())) {
                std::perror("pwrite");
                std::exit(2);
            }
            offset += chunk.size();
        }
    }

    // Draws the content, places it and writes it to the image in one go. The default piece size
    // keeps the file in one run. Contents come from one shared generator, so adding a file changes
    // the bytes of every file made after it.
    WriteItem File(const std::u16string& name, uint64_t size, uint64_t pieceClusters = 1u << 30, uint64_t gap = 0) {
        WriteItem item;
        item.name = name;
        item.size = size;
        std::vector<uint8_t> bytes(size);
        for (uint8_t& b : bytes)
            b = NextByte();
        // Rounds up to whole clusters: with 4096-byte clusters 4097 bytes take two, and 0 bytes
        // take none and leave runs empty.
        item.runs = Place((size + clusterBytes - 1) / clusterBytes, pieceClusters, gap);
        WriteData(item.runs, bytes);
        item.residentData = bytes;  // kept for the expected file; cleared below unless resident
        return item;
    }

    WriteItem Folder(const std::u16string& name) {
        WriteItem item;
        item.name = name;
        item.isDirectory = true;
        return item;
    }
};

std::string Utf8(const std::u16string& s) {
    // A character beyond U+FFFF stays two elements here, its surrogate pair, even where wchar_t
    // has 32 bits.
    const std::wstring units(s.begin(), s.end());  // one UTF-16 unit per wchar_t
    return Utf16ToUtf8(units.data(), units.size());
}

// Writes the manifest line of every item below folder, and the bytes each
// file must hold; drops the bytes of non-resident files from the input.
void Record(Builder& b, WriteItem& folder, const std::string& path) {
    // Goes depth first and writes a folder's line before those of its children. The root passed in
    // gets no line of its own.
    for (WriteItem& item : folder.children) {
        const std::string itemPath = path + "/" + Utf8(item.name);
        std::string dataFile = "-";
        if (!item.isDirectory) {
            dataFile = std::to_string(b.dataFiles++);
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before the bytes may be cleared.
            std::ofstream(b.outDir + "/data/" + dataFile, std::ios::binary)
                .write(reinterpret_cast<const char*>(item.residentData.data()),
                       static_cast<std::streamsize>(item.residentData.size()));
            if (!item.resident)
                item.residentData.clear();
        }
        // Ten columns split by tabs. A dash stands for a missing short name and, in the last
        // column, for a folder, which has no data file.
        b.manifest << (item.isDirectory ? "d" : "f") << '\t' << itemPath << '\t' << item.size << '\t'
                   << (item.dosName.empty() ? "-" : Utf8(item.dosName)) << '\t' << item.dosAttributes << '\t'
                   << item.times.creation << '\t' << item.times.modification << '\t' << item.times.access << '\t'
                   << item.times.mftChange << '\t' << dataFile << '\n';
        if (item.isDirectory)
            Record(b, item, itemPath);
    }
}

// FILETIME of a few moments FAT can hold: 1980-01-01, 2107-12-31 and between.
const uint64_t kTime1980 = 119600064000000000ull;
const uint64_t kTime2107 = 159602687990000000ull;
const uint64_t kTime2024 = 133485408000000000ull;

// Four stamps one step apart: with a step other than zero they all differ, so two swapped fields
// show up against the manifest.
WriteTimes Times(uint64_t base, uint64_t step) { return {base, base + step, base + 2 * step, base + 3 * step}; }

// Items are put into their parents by value, so a folder must have all its children before it is
// pushed itself. A child added afterwards would be missing from the tree.
void Mixed(Builder& b, WriteItem& root) {
    uint64_t t = kTime2024;
    // Each call moves the base on by 1234.56789 seconds (in units of 100 ns) and sets the four
    // stamps one second apart, so items using it differ in their times and have fractions of a
    // second.
    auto next = [&t]() { t += 12345678900ull; return Times(t, 10000000ull); };

    WriteItem docs = b.Folder(u"Documents");
    docs.dosName = u"DOCUME~1";
    docs.times = next();
    // Five clusters and 123 bytes need six clusters, each a run of its own with three free ones
    // between.
    WriteItem report = b.File(u"Report 2024 final.docx", 5 * b.clusterBytes + 123, 1, 3);
    report.dosName = u"REPORT~1.DOC";
    report.times = next();
    report.dosAttributes = kDosArchive;
    docs.children.push_back(report);
    // One byte over a cluster: a single run of two clusters, the second holding one byte.
    WriteItem readme = b.File(u"README.TXT", b.clusterBytes + 1);
    readme.nameIsDos = true;
    readme.times = next();
    docs.children.push_back(readme);
    root.children.push_back(docs);

    WriteItem empty = b.File(u"empty.txt", 0);
    empty.times = next();
    root.children.push_back(empty);

    WriteItem tiny = b.File(u"tiny resident.bin", 100);
    tiny.runs.clear();
    // Record keeps residentData for an item with this flag, so the bytes reach the writer inside
    // the item and not through runs.
    tiny.resident = true;
    tiny.dosName = u"TINYRE~1.BIN";
    tiny.times = next();
    root.children.push_back(tiny);

    WriteItem emptyFolder = b.Folder(u"Empty Folder");
    emptyFolder.dosName = u"EMPTYF~1";
    emptyFolder.times = next();
    emptyFolder.dosAttributes = kDosHidden;
    root.children.push_back(emptyFolder);

    WriteItem a = b.Folder(u"a");
    WriteItem bb = b.Folder(u"b");
    WriteItem c = b.Folder(u"c");
    // Exactly three clusters, cut into a run of two and a run of one, with no unused tail.
    WriteItem deep = b.File(u"deep.txt", 3 * b.clusterBytes, 2, 1);
    deep.times = {kTime1980, kTime1980, kTime1980, kTime1980};
    c.children.push_back(deep);
    bb.children.push_back(c);
    a.children.push_back(bb);
    a.times = next();
    root.children.push_back(a);

    WriteItem flags = b.File(u"ro hidden system.txt", 10);
    flags.dosAttributes = kDosReadOnly | kDosHidden | kDosSystem | kDosArchive;
    flags.times = {kTime2107, kTime2107, kTime2107, kTime2107};
    root.children.push_back(flags);

    WriteItem scripts = b.Folder(u"Scripts \u00c5\u00e9\u00ee \u65e5\u672c\u8a9e \u03a9\u03bc\u03ad\u03b3\u03b1");
    scripts.times = next();
    // Both symbols lie beyond U+FFFF, so each takes two UTF-16 units in the name.
    WriteItem emoji = b.File(u"emoji \U0001F600 and \U00010348.txt", 77);
    emoji.times = next();
    scripts.children.push_back(emoji);
    WriteItem cyr = b.File(u"\u0444\u0430\u0439\u043b.txt", 500);
    scripts.children.push_back(cyr);
    // 251 letters and the four of the extension make 255 UTF-16 units, the longest name NTFS
    // allows.
    WriteItem longName = b.File(std::u16string(251, u'L') + u".txt", 1);
    scripts.children.push_back(longName);
    root.children.push_back(scripts);

    // Enough fragments that the runs need extension records.
    const uint64_t fragments = b.recordSize * 3 / 8;
    // A 1024-byte record gives 384 runs. Each needs at least three bytes in the run list (header,
    // length, offset), so 1152 bytes cannot fit in one record. The free cluster after each piece
    // keeps neighbours from being joined.
    WriteItem many = b.File(u"many fragments.bin", fragments * b.clusterBytes - 7, 1, 1);
    many.dosName = u"MANYFR~1.BIN";
    many.times = next();
    root.children.push_back(many);

    // So many that the attribute list itself needs clusters of its own.
    if (b.clusterBytes <= 1024) {
        // With the gaps this spans 16000 clusters. At 4096 bytes a cluster the whole 64 MiB volume
        // has about 16384, and placing starts a quarter of the way in, so it would not fit there.
        WriteItem most = b.File(u"very many fragments.bin", 8000 * uint64_t{b.clusterBytes} - 1, 1, 1);
        most.times = next();
        root.children.push_back(most);
    }

    // Enough entries for index blocks under the root of the index.
    WriteItem big = b.Folder(u"Big Folder");
    big.dosName = u"BIGFOL~1";
    for (int i = 0; i < 600; ++i) {
        char name[64];
        // 7919 shares no factor with 600, so each number from 0 to 599 comes up exactly once but
        // out of order: 0, 119, 238. The names therefore reach the writer unsorted.
        std::snprintf(name, sizeof name, "Entry number %04d with a longer name.dat", (i * 7919) % 600);
        WriteItem file = b.File(std::u16string(name, name + std::char_traits<char>::length(name)), i % 3 ? 0 : 10);
        char dos[16];
        std::snprintf(dos, sizeof dos, "E%05d~1.DAT", (i * 7919) % 600);
        // One letter, five digits and "~1.DAT" are exactly 12 characters, a full 8.3 name.
        file.dosName = std::u16string(dos, dos + 12);
        file.times = next();
        big.children.push_back(file);
    }
    root.children.push_back(big);
}

// All files are empty and take no clusters, so the load falls on the file records and the folder's
// index.
void BigDir(Builder& b, WriteItem& root, unsigned files) {
    WriteItem big = b.Folder(u"Huge");
    for (unsigned i = 0; i < files; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "file number %05u.dat", i);
        WriteItem file = b.File(std::u16string(name, name + std::char_traits<char>::length(name)), 0);
        char dos[16];
        // Five hex digits keep the name at 12 characters up to i = 1048575.
        std::snprintf(dos, sizeof dos, "F%05X~1.DAT", i);
        file.dosName = std::u16string(dos, dos + 12);
        file.times = Times(kTime2024 + i, 1);
        big.children.push_back(file);
    }
    root.children.push_back(big);
}

// Takes sectors of 512 bytes, whatever the volume's own sector size. It holds the Builder by
// reference, so that must outlive it.
class CheckedImageSink : public INtfsSectorSink {
public:
    CheckedImageSink(int fd, const Builder& b, uint64_t lastSector512) : fd_(fd), b_(b), last_(lastSector512) {}
    void WriteSectors(uint64_t sector, const uint8_t* data, size_t bytes) override {
        const uint64_t offset = sector * 512;
        // Sectors from last_ on lie in the volume's final sector, which belongs to no counted
        // cluster, so they skip the check.
        if (sector < last_) {
            // The range includes the cluster of the last byte: 1024 bytes at sector 15 with
            // 4096-byte clusters run from 7680 to 8703 and touch clusters 1 and 2. The exit comes
            // before the write, so the file data stays as it was.
            for (uint64_t c = offset / b_.clusterBytes; c <= (offset + bytes - 1) / b_.clusterBytes; ++c)
                if (c >= b_.clusterCount || b_.taken[c]) {
                    std::fprintf(stderr, "FAIL: the writer wrote into cluster %llu, which is in use\n",
                                 static_cast<unsigned long long>(c));
                    std::exit(1);
                }
        }
        if (pwrite(fd_, data, bytes, static_cast<off_t>(offset)) != static_cast<ssize_t>(bytes)) {
            std::perror("pwrite");
            std::exit(2);
        }
    }

private:
    int fd_;
    const Builder& b_;
    uint64_t last_;
};

}  // namespace

// The order matters: open the image, build the tree (which writes file data), record it, then plan
// and write. Returns 2 for bad usage or a failed setup and 1 when the engine refuses.
int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s mixed|bigdir SECTOR CLUSTER IMAGE OUTDIR [FILES]\n", argv[0]);
        return 2;
    }
    const std::string scenario = argv[1];
    WriteInput input;
    input.geometry.bytesPerSector = static_cast<uint32_t>(std::atoi(argv[2]));
    input.geometry.bytesPerCluster = static_cast<uint32_t>(std::atoi(argv[3]));
    const uint64_t volumeBytes = VolumeBytes(input.geometry.bytesPerCluster, scenario == "bigdir");
    input.geometry.totalSectors = volumeBytes / input.geometry.bytesPerSector;
    input.geometry.serial = 0x1234ABCD5678EF01ull;
    input.geometry.label = u"Writer Test";
    input.root.isDirectory = true;
    input.root.times = Times(kTime2024, 1);

    Builder b;
    b.clusterBytes = input.geometry.bytesPerCluster;
    b.recordSize = input.geometry.bytesPerSector > 1024 ? input.geometry.bytesPerSector : 1024;
    // The last sector is left out, since NTFS keeps the copy of its boot sector there. 64 MiB with
    // 512-byte sectors and 4096-byte clusters gives 131071 * 512 / 4096 = 16383 whole clusters.
    b.clusterCount = (input.geometry.totalSectors - 1) * input.geometry.bytesPerSector / b.clusterBytes;
    b.taken.assign(b.clusterCount, 0);
    // File data starts a quarter of the way in, above the reserved stretch at one eighth: with
    // 16383 clusters, 4095 against 2047 to 2054.
    b.nextLcn = b.clusterCount / 4;
    b.outDir = argv[5];
    mkdir(b.outDir.c_str(), 0755);
    mkdir((b.outDir + "/data").c_str(), 0755);
    // Dropping old content before the file is extended makes all that is not written later read as
    // zeros.
    b.image = open(argv[4], O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (b.image < 0 || ftruncate(b.image, static_cast<off_t>(volumeBytes)) != 0) {
        std::perror(argv[4]);
        return 2;
    }
    // A stretch in use by nothing the tree describes, as a FAT area would be.
    const ClusterRun reserved{b.clusterCount / 8, 8};
    // The writer learns of the stretch here, and the marks below let the sink check that it is
    // respected.
    input.inUse.push_back(reserved);
    for (uint64_t c = 0; c < reserved.count; ++c)
        b.taken[reserved.lcn + c] = 1;

    if (scenario == "mixed")
        Mixed(b, input.root);
    else
        BigDir(b, input.root, argc > 6 ? static_cast<unsigned>(std::atoi(argv[6])) : 65534);
    b.manifest.open(b.outDir + "/manifest.tsv");
    // Needs the finished tree, and must run before planning because it clears the bytes of
    // non-resident files from the input.
    Record(b, input.root, "");
    b.manifest.close();

    try {
        const NtfsVolumePlan plan = PlanNtfsVolume(input);
        std::printf("clusters %llu, free before %llu, metadata %llu, records %llu\n",
                    static_cast<unsigned long long>(plan.clusterCount),
                    static_cast<unsigned long long>(plan.freeClustersBefore),
                    static_cast<unsigned long long>(plan.metadataClusters),
                    static_cast<unsigned long long>(plan.mftRecords));
        // The start of the final sector in units of 512 bytes: 131071 for 64 MiB with 512-byte
        // sectors, 16383 * 8 = 131064 with 4096-byte ones.
        CheckedImageSink sink(b.image, b, (input.geometry.totalSectors - 1) * input.geometry.bytesPerSector / 512);
        WriteNtfsVolume(plan, sink);
    } catch (const SimpleException& e) {
        std::fprintf(stderr, "refused: %ls\n", e.message.c_str());
        return 1;
    }
    close(b.image);
    return 0;
}
