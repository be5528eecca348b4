#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A small writer of standard ZIP archives (PKWARE APPNOTE 2.0 level: no
// ZIP64, no encryption). Entries are deflated with zlib at level 8, except
// names that are already compressed archives, which are stored.

// Where the archive bytes go. Writes are positional because each local
// header is patched with the CRC and sizes once its data has been written.
class IZipOutput {
public:
    virtual ~IZipOutput() = default;
    virtual bool WriteAt(uint64_t offset, const void* data, size_t size) = 0;
    // Cuts the output after its last byte (drops a failed entry's tail).
    virtual bool SetEnd(uint64_t size) = 0;
};

// Where an entry's bytes come from: Read returns the bytes read, 0 at the
// end, or -1 on a read error.
class IZipSource {
public:
    virtual ~IZipSource() = default;
    virtual long long Read(uint8_t* buffer, size_t capacity) = 0;
};

struct ZipEntryTimes {
    uint16_t dosDate = 0x21;  // 1980-01-01, the earliest MS-DOS date
    uint16_t dosTime = 0;
    int64_t modified = 0;  // Unix seconds
    int64_t accessed = 0;
    int64_t created = 0;
};

// True for the names ZIP tools store rather than deflate (".Z", ".zip",
// ".zoo", ".arc", ".lzh", ".arj", ".gz", ".tgz", any case).
bool IsStoredZipName(const std::string& name);

// Unix seconds with the year clamped to 1970..2037, the range the 32-bit
// "UT" extra field can hold on every reader.
int64_t ClampUnixTimeYear(int64_t seconds);

class ZipWriter {
public:
    explicit ZipWriter(IZipOutput& output);

    // Adds one entry; "\" in the name becomes "/". On failure the entry is
    // dropped and the archive stays consistent for the entries before it.
    bool AddEntry(const std::string& name, IZipSource& source, const ZipEntryTimes& times);

    // Writes the central directory and the end record.
    bool Close();

    size_t EntryCount() const { return entries_.size(); }

private:
    struct Entry {
        std::string name;
        uint16_t method;
        ZipEntryTimes times;
        uint32_t crc;
        uint32_t compressedSize;
        uint32_t size;
        uint32_t localHeaderOffset;
    };

    bool CopyData(IZipSource& source, bool compress, uint64_t dataOffset, Entry& entry);

    IZipOutput& output_;
    uint64_t end_ = 0;
    std::vector<Entry> entries_;
};
