#include "engine/fat32/UndoFile.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "common/Crc32.h"
#include "common/SimpleException.h"
#include "common/TextConv.h"
#include "common/WinFormat.h"
#include "engine/fat32/FinalWrites.h"
#include "engine/fat32/Layout.h"
#include "engine/volume/DurableFile.h"
#include "engine/volume/VolumeDevice.h"
#include "process/Log.h"

using namespace fat32;

namespace {

const char kMagic[8] = {'V', 'Z', 'U', 'N', 'D', 'O', '1', '\n'};
const char kEndMagic[8] = {'V', 'Z', 'U', 'N', 'D', 'E', 'N', 'D'};
const size_t kHeaderBytes = 64;
const size_t kHeaderCrcOffset = 60;
const size_t kRecordHeadBytes = 16;
const size_t kTrailerBytes = 16;
const uint32_t kOldIsZeros = 1;
const size_t kNtfsSerialOffset = 0x48;

uint64_t le64(const uint8_t* p) { return le32(p) | uint64_t{le32(p + 4)} << 32; }
void putLe64(uint8_t* p, uint64_t v) {
    putLe32(p, static_cast<uint32_t>(v));
    putLe32(p + 4, static_cast<uint32_t>(v >> 32));
}

bool AllZero(const uint8_t* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

[[noreturn]] void ThrowUndoWriteError(const std::string& path, int error) {
    LogErrorA("undo file %s not written, error %d", path.c_str(), error);
    throw SimpleException(FormatW(L"The undo file %s could not be written (%s). Nothing was written to the "
                                  L"volume.",
                                  AnsiToWide(path).c_str(), AnsiToWide(std::strerror(error)).c_str()),
                          SimpleException::kUserMessage);
}

// Appends bytes to the file and to the running record CRC.
class RecordWriter {
public:
    RecordWriter(DurableFile& file, const std::string& path) : file_(file), path_(path) {}
    void Put(const void* bytes, size_t length) {
        crc_ = Crc32(bytes, length, crc_);
        int error = 0;
        if (!file_.Append(bytes, length, &error))
            ThrowUndoWriteError(path_, error);
    }
    uint32_t EndRecord() {
        const uint32_t crc = crc_;
        uint8_t bytes[4];
        putLe32(bytes, crc);
        int error = 0;
        if (!file_.Append(bytes, 4, &error))
            ThrowUndoWriteError(path_, error);
        crc_ = 0;
        return crc;
    }

private:
    DurableFile& file_;
    const std::string& path_;
    uint32_t crc_ = 0;
};

struct ParsedRun {
    uint64_t sector;
    uint32_t count;
    bool zeros;
    const uint8_t* crcs;  // count pairs (old, new)
    const uint8_t* old;   // count sectors, or null when zeros
};

std::wstring Wide(const std::string& text) { return AnsiToWide(text); }

[[noreturn]] void ThrowDamaged(const std::string& path, const char* why) {
    LogErrorA("undo file %s refused: %s", path.c_str(), why);
    throw SimpleException(FormatW(L"The undo file %s is damaged or is not an undo file (%s). Nothing was "
                                  L"written.",
                                  Wide(path).c_str(), Wide(why).c_str()),
                          SimpleException::kUserMessage);
}

// Checks every byte of the file before anything is written.
std::vector<ParsedRun> ParseUndoFile(const std::string& path, const std::vector<uint8_t>& bytes,
                                     uint64_t* volumeSectors) {
    if (bytes.size() < kHeaderBytes + kTrailerBytes || std::memcmp(bytes.data(), kMagic, 8) != 0)
        ThrowDamaged(path, "no undo header");
    if (Crc32(bytes.data(), kHeaderCrcOffset) != le32(&bytes[kHeaderCrcOffset]))
        ThrowDamaged(path, "header checksum");
    *volumeSectors = le64(&bytes[8]);
    const uint64_t runCount = le64(&bytes[32]);
    std::vector<ParsedRun> runs;
    size_t at = kHeaderBytes;
    uint32_t chain = 0;
    for (uint64_t i = 0; i < runCount; ++i) {
        if (bytes.size() - at < kRecordHeadBytes + kTrailerBytes)
            ThrowDamaged(path, "cut short");
        ParsedRun run;
        run.sector = le64(&bytes[at]);
        run.count = le32(&bytes[at + 8]);
        const uint32_t flags = le32(&bytes[at + 12]);
        run.zeros = (flags & kOldIsZeros) != 0;
        if (run.count == 0 || (flags & ~kOldIsZeros) != 0 || run.sector >= *volumeSectors ||
            run.count > *volumeSectors - run.sector)
            ThrowDamaged(path, "a run outside the volume");
        const uint64_t dataBytes = run.zeros ? 0 : uint64_t{run.count} * kSectorSize;
        const uint64_t recordBytes = kRecordHeadBytes + uint64_t{run.count} * 8 + dataBytes;
        if (recordBytes + 4 + kTrailerBytes > bytes.size() - at)
            ThrowDamaged(path, "cut short");
        const uint32_t crc = le32(&bytes[at + recordBytes]);
        if (Crc32(&bytes[at], static_cast<size_t>(recordBytes)) != crc)
            ThrowDamaged(path, "record checksum");
        chain = Crc32(&bytes[at + recordBytes], 4, chain);
        run.crcs = &bytes[at + kRecordHeadBytes];
        run.old = run.zeros ? nullptr : run.crcs + uint64_t{run.count} * 8;
        runs.push_back(run);
        at += static_cast<size_t>(recordBytes + 4);
    }
    if (bytes.size() - at != kTrailerBytes || std::memcmp(&bytes[at], kEndMagic, 8) != 0 ||
        le32(&bytes[at + 8]) != chain)
        ThrowDamaged(path, "trailer");
    return runs;
}

}  // namespace

void WriteUndoFile(const std::string& path, CVolumeDevice* device, const FinalWrites& writes,
                   uint64_t volumeSectors) {
    uint8_t boot[kSectorSize];
    if (!device->ReadSectors(boot, 0, 1))
        ThrowUndoWriteError(path, EIO);
    DurableFile file;
    int error = 0;
    if (!file.Create(path, &error))
        ThrowUndoWriteError(path, error);
    uint8_t header[kHeaderBytes] = {};
    std::memcpy(header, kMagic, 8);
    putLe64(header + 8, volumeSectors);
    std::memcpy(header + 16, boot + kNtfsSerialOffset, 8);
    putLe32(header + 24, Crc32(boot, kSectorSize));
    putLe64(header + 32, writes.Writes().size());
    putLe64(header + 40, writes.TotalSectors());
    putLe32(header + kHeaderCrcOffset, Crc32(header, kHeaderCrcOffset));
    if (!file.Append(header, kHeaderBytes, &error))
        ThrowUndoWriteError(path, error);

    RecordWriter record(file, path);
    uint32_t chain = 0;
    std::vector<uint8_t> old, now, crcs;
    for (const FinalWrites::Write& write : writes.Writes()) {
        const size_t bytes = size_t{write.run.count} * kSectorSize;
        old.resize(bytes);
        now.resize(bytes);
        if (!device->ReadSectors(old.data(), write.run.sector, write.run.count))
            ThrowUndoWriteError(path, EIO);
        writes.Contents(write, now.data());
        const bool zeros = AllZero(old.data(), bytes);
        uint8_t head[kRecordHeadBytes];
        putLe64(head, write.run.sector);
        putLe32(head + 8, write.run.count);
        putLe32(head + 12, zeros ? kOldIsZeros : 0);
        crcs.resize(size_t{write.run.count} * 8);
        for (uint32_t i = 0; i < write.run.count; ++i) {
            putLe32(&crcs[i * 8], Crc32(&old[size_t{i} * kSectorSize], kSectorSize));
            putLe32(&crcs[i * 8 + 4], Crc32(&now[size_t{i} * kSectorSize], kSectorSize));
        }
        record.Put(head, sizeof head);
        record.Put(crcs.data(), crcs.size());
        if (!zeros)
            record.Put(old.data(), bytes);
        uint8_t crc[4];
        putLe32(crc, record.EndRecord());
        chain = Crc32(crc, 4, chain);
    }
    uint8_t trailer[kTrailerBytes] = {};
    std::memcpy(trailer, kEndMagic, 8);
    putLe32(trailer + 8, chain);
    if (!file.Append(trailer, kTrailerBytes, &error) || !file.Commit(&error))
        ThrowUndoWriteError(path, error);
    LogInfoA("undo file %s written: %u runs", path.c_str(), static_cast<unsigned>(writes.Writes().size()));
}

void RestoreFromUndoFile(const std::string& path, CVolumeDevice* device, const std::string& targetName) {
    std::vector<uint8_t> bytes;
    int error = 0;
    if (!ReadFileBytes(path, &bytes, &error))
        throw SimpleException(FormatW(L"Cannot read the undo file %s (%s). Nothing was written.", Wide(path).c_str(),
                                      Wide(std::strerror(error)).c_str()),
                              SimpleException::kUserMessage);
    uint64_t volumeSectors = 0;
    const std::vector<ParsedRun> runs = ParseUndoFile(path, bytes, &volumeSectors);
    const std::wstring notOurs = FormatW(L"%s is not the volume the undo file %s was made for, or it has changed "
                                         L"since the conversion. Nothing was written.",
                                         Wide(targetName).c_str(), Wide(path).c_str());
    if (device->QuerySectorCount() != static_cast<int64_t>(volumeSectors)) {
        LogErrorA("undo refused: the volume has %lld sectors, the undo file names %llu",
                  static_cast<long long>(device->QuerySectorCount()), static_cast<unsigned long long>(volumeSectors));
        throw SimpleException(notOurs, SimpleException::kUserMessage);
    }
    // Every sector must be as it was or as the conversion writes it.
    std::vector<uint8_t> now;
    for (const ParsedRun& run : runs) {
        now.resize(size_t{run.count} * kSectorSize);
        if (!device->ReadSectors(now.data(), run.sector, run.count))
            throw SimpleException(FormatW(L"Cannot read %s. Nothing was written.", Wide(targetName).c_str()),
                                  SimpleException::kUserMessage);
        for (uint32_t i = 0; i < run.count; ++i) {
            const uint32_t crc = Crc32(&now[size_t{i} * kSectorSize], kSectorSize);
            if (crc != le32(run.crcs + i * 8) && crc != le32(run.crcs + i * 8 + 4)) {
                LogErrorA("undo refused: sector %llu matches neither its old nor its new contents",
                          static_cast<unsigned long long>(run.sector + i));
                throw SimpleException(notOurs, SimpleException::kUserMessage);
            }
        }
    }
    // In the order the conversion wrote them, the boot sector last.
    std::vector<uint8_t> zeros;
    uint32_t failed = 0;
    for (const ParsedRun& run : runs) {
        const uint8_t* old = run.old;
        if (!old) {
            zeros.assign(size_t{run.count} * kSectorSize, 0);
            old = zeros.data();
        }
        if (!device->WriteSectors(old, run.sector, run.count)) {
            LogErrorA("undo: sectors %llu to %llu not written", static_cast<unsigned long long>(run.sector),
                      static_cast<unsigned long long>(run.sector + run.count - 1));
            ++failed;
        }
    }
    if (failed > 0)
        throw SimpleException(FormatW(L"%u writes to %s failed while the NTFS volume was put back; it is not "
                                      L"whole yet. Run the same undo again once the cause is fixed.",
                                      failed, Wide(targetName).c_str()),
                              SimpleException::kUserMessage);
}
