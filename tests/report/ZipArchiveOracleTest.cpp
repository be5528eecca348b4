// Archives written by ZipWriter, read back by unzip and Python's zipfile
// (check_zip.py). Native only: the readers are Linux programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "report/ZipWriter.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Gives ZipWriter a file it can write at any offset, including going back over bytes already
// written. Opening for both reading and writing with trunc creates the file or empties an old one.
// Once a write fails, the stream stays failed and later writes report false too.
class FileOutput : public IZipOutput {
public:
    explicit FileOutput(const fs::path& path)
        : path_(path), file_(path, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc) {}
    bool WriteAt(uint64_t offset, const void* data, size_t size) override {
        file_.seekp(static_cast<std::streamoff>(offset));
        file_.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        return static_cast<bool>(file_);
    }
    bool SetEnd(uint64_t size) override {
        // Buffered bytes have to reach the file before it is resized; flushed later, they could
        // extend it again.
        file_.flush();
        std::error_code error;
        fs::resize_file(path_, size, error);
        return !error;
    }
private:
    fs::path path_;
    std::fstream file_;
};

// Hands out its bytes in small pieces, optionally failing part-way.
class BytesSource : public IZipSource {
public:
    BytesSource(const std::string& bytes, long long failAfter = -1) : bytes_(bytes), failAfter_(failAfter) {}
    long long Read(uint8_t* buffer, size_t capacity) override {
        // Tested only at the start of a call. With pieces of 1000 bytes, a limit of 5000 hands out
        // five pieces and fails on the sixth call. A negative limit never fails.
        if (failAfter_ >= 0 && static_cast<long long>(offset_) >= failAfter_)
            return -1;
        // Once all bytes are handed out the count is 0, which marks the end.
        const size_t count = std::min<size_t>({capacity, 1000, bytes_.size() - offset_});
        std::copy(bytes_.begin() + static_cast<std::ptrdiff_t>(offset_),
                  bytes_.begin() + static_cast<std::ptrdiff_t>(offset_ + count), buffer);
        offset_ += count;
        return static_cast<long long>(count);
    }

private:
    std::string bytes_;
    long long failAfter_;
    size_t offset_ = 0;
};

// Gives 118,890 bytes of very similar lines, so there is plenty for deflate to shorten.
std::string LogText() {
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "[INFO] line " + std::to_string(i) + " of the supervisor log\r\n";
    return text;
}

// A fixed seed gives the same bytes on every run. Bits 16 to 23 are taken because the lowest bits
// of such a generator repeat after a short cycle.
std::string BinaryBytes(size_t size) {
    std::string bytes(size, '\0');
    uint32_t state = 12345;
    for (char& byte : bytes) {
        state = state * 1103515245 + 12345;
        byte = static_cast<char>(state >> 16);
    }
    return bytes;
}

ZipEntryTimes Times(int64_t modified, int64_t accessed, int64_t created, uint16_t dosDate, uint16_t dosTime) {
    ZipEntryTimes times;
    times.modified = modified;
    times.accessed = accessed;
    times.created = created;
    times.dosDate = dosDate;
    times.dosTime = dosTime;
    return times;
}

// Year since 1980 in the top seven bits, then four for the month and five for the day: 2001-02-03
// gives 21 * 512 + 2 * 32 + 3 = 10819.
uint16_t DosDate(int year, int month, int day) {
    return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

// Seconds are stored in steps of two, so 6 becomes 3 and an odd second loses one.
uint16_t DosTime(int hour, int minute, int second) {
    return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

TEST(ZipArchive, OutsideReadersAgreeOnNamesContentsMethodsAndTimes) {
    TempDir dir;
    // The entries cover deflated text, binary data, a source that breaks off, a stored name with a
    // folder, and an empty file. Some times lie before 1970 or after 2037. The broken entry sits
    // in the middle, so the writer has to recover and carry on with the two after it.
    const struct {
        const char* name;
        const char* source;
        std::string bytes;
        ZipEntryTimes times;
        bool fails;
    } kEntries[] = {
        {"log.log", "log.log", LogText(), Times(981173106, 2537697600, -152391233, DosDate(2001, 2, 3), DosTime(4, 5, 6)), false},
        {"dump0.dmp", "dump0.dmp", BinaryBytes(70000), Times(1700000000, 1700000000, 1700000000, DosDate(2023, 11, 14), DosTime(22, 13, 20)), false},
        {"broken.log", "broken.log", LogText(), Times(0, 0, 0, 0x21, 0), true},
        {"logs\\old.GZ", "old.GZ", BinaryBytes(3000), Times(2214086400, 0, 0, DosDate(2040, 2, 29), DosTime(0, 0, 0)), false},
        {"empty.txt", "empty.txt", "", Times(946684800, 946684800, 946684800, DosDate(2000, 1, 1), 0), false},
    };

    FileOutput output(dir.path() / "archive.zip");
    ZipWriter zip(output);
    std::ofstream expected(dir.path() / "expected.txt");
    for (const auto& entry : kEntries) {
        WriteWholeFile(dir.path() / entry.source, entry.bytes);
        // The broken source fails after part of its data has been handed over, not on the first
        // read.
        BytesSource source(entry.bytes, entry.fails ? 5000 : -1);
        EXPECT_EQ(zip.AddEntry(entry.name, source, entry.times), !entry.fails) << entry.name;
        // A failed entry gets no line in the expected list and must not be counted in the archive
        // either.
        if (entry.fails)
            continue;
        std::string name = entry.name;
        // The archive is expected to hold forward slashes, so logs\old.GZ is listed as
        // logs/old.GZ.
        std::replace(name.begin(), name.end(), '\\', '/');
        const int date = entry.times.dosDate, time = entry.times.dosTime;
        char dos[32];
        // Undoes DosDate and DosTime: date 10819 and time 8355 print as 2001-02-03 04:05:06.
        std::snprintf(dos, sizeof dos, "%04d-%02d-%02d %02d:%02d:%02d", 1980 + (date >> 9), (date >> 5) & 15,
                      date & 31, time >> 11, (time >> 5) & 63, (time & 31) * 2);
        expected << name << '\t' << entry.source << '\t' << entry.times.modified << '\t' << entry.times.accessed
                 << '\t' << entry.times.created << '\t' << dos << '\n';
    }
    // Closed here so that the whole list is on disk before the script reads it.
    expected.close();
    ASSERT_TRUE(zip.Close());
    EXPECT_EQ(zip.EntryCount(), 4u);

    const std::string command =
        "python3 " VZ_SOURCE_DIR "/tests/report/check_zip.py '" + dir.path().string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace
