/*
 * Packs the chosen report files into a ZIP archive through Win32 file handles. PackReportArchive
 * walks the list, creates the archive when the first eligible file turns up, and gives its handle
 * to the output adapter the ZipWriter was built on. AddFile then feeds each file through a source
 * adapter, along with its timestamps. The adapters only borrow their handles; the functions that
 * open them also close them.
 */
#include <windows.h>

#include "common/TextConv.h"
#include "report/ReportArchive.h"
#include "report/ReportPaths.h"
#include "report/ZipWriter.h"

namespace {

class HandleOutput : public IZipOutput {
public:
    // Has to come before the first write: until then the handle is invalid and seeking fails.
    void SetFile(HANDLE file) { file_ = file; }

    bool WriteAt(uint64_t offset, const void* data, size_t size) override {
        if (!Seek(offset))
            return false;
        const BYTE* bytes = static_cast<const BYTE*>(data);
        while (size > 0) {
            // WriteFile takes a 32-bit count, so a larger buffer goes out in pieces. A short write
            // counts as failure.
            const DWORD chunk = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
            DWORD written = 0;
            if (!WriteFile(file_, bytes, chunk, &written, nullptr) || written != chunk)
                return false;
            bytes += chunk;
            size -= chunk;
        }
        return true;
    }

    // SetEndOfFile acts at the current file position, hence the seek first.
    bool SetEnd(uint64_t size) override { return Seek(size) && SetEndOfFile(file_); }

private:
    bool Seek(uint64_t offset) {
        LARGE_INTEGER position;
        position.QuadPart = static_cast<LONGLONG>(offset);
        return SetFilePointerEx(file_, position, nullptr, FILE_BEGIN) != 0;
    }

    HANDLE file_ = INVALID_HANDLE_VALUE;
};

class HandleSource : public IZipSource {
public:
    explicit HandleSource(HANDLE file) : file_(file) {}

    // Returns the bytes read, which may be fewer than capacity, 0 at the end of the file and -1 on
    // error.
    long long Read(uint8_t* buffer, size_t capacity) override {
        const DWORD wanted = capacity > 0x10000000 ? 0x10000000 : static_cast<DWORD>(capacity);
        DWORD got = 0;
        if (!ReadFile(file_, buffer, wanted, &got, nullptr))
            return -1;
        return got;
    }

private:
    HANDLE file_;
};

// FILETIME counts 100 ns units since 1601-01-01 (UTC).
int64_t UnixSeconds(const FILETIME& time) {
    constexpr int64_t kUnixEpoch = 116444736000000000LL;
    const int64_t ticks = (static_cast<int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    const int64_t sinceEpoch = ticks - kUnixEpoch;
    // Division truncates toward zero, so a fraction before 1970 needs one second less: -1 tick
    // gives 0 - 1 = -1.
    return sinceEpoch / 10000000 - (sinceEpoch % 10000000 < 0 ? 1 : 0);
}

ZipEntryTimes EntryTimes(HANDLE file) {
    ZipEntryTimes times;
    FILETIME created, accessed, written;
    if (!GetFileTime(file, &created, &accessed, &written))
        return times;
    times.modified = UnixSeconds(written);
    times.accessed = UnixSeconds(accessed);
    times.created = UnixSeconds(created);
    // MS-DOS times are local; outside 1980..2107 the earliest DOS date stays.
    FILETIME local;
    WORD dosDate, dosTime;
    if (FileTimeToLocalFileTime(&written, &local) && FileTimeToDosDateTime(&local, &dosDate, &dosTime)) {
        times.dosDate = dosDate;
        times.dosTime = dosTime;
    }
    return times;
}

bool AddFile(ZipWriter& zip, const std::wstring& path) {
    // Shares reading only, so this fails while another process has the file open for writing.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    HandleSource source(file);
    // Entries carry the bare file name, without the folder.
    const bool added = zip.AddEntry(WideToAnsi(FileNameOf(path)), source, EntryTimes(file));
    CloseHandle(file);
    return added;
}

}  // namespace

int PackReportArchive(const ReportFileList& entries, const std::wstring& archivePath) {
    HandleOutput output;
    ZipWriter zip(output);
    HANDLE archive = INVALID_HANDLE_VALUE;
    int added = 0;
    for (const ReportFileEntry& entry : entries) {
        // A flag of -1 passes as well; only 0 holds a file back.
        if (entry.sendFlag == 0 || GetFileAttributesW(entry.path.c_str()) == INVALID_FILE_ATTRIBUTES)
            continue;
        if (archive == INVALID_HANDLE_VALUE) {
            // Replaces an archive left from an earlier run. When no file qualifies, this is not
            // reached and the old one stays untouched.
            archive = CreateFileW(archivePath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
            if (archive == INVALID_HANDLE_VALUE)
                return 0;
            output.SetFile(archive);
        }
        // A file that cannot be added is not counted, and the loop goes on with the next.
        if (AddFile(zip, entry.path))
            ++added;
    }
    if (archive != INVALID_HANDLE_VALUE) {
        // The writer is closed while its handle is still open. If that fails, the count becomes 0,
        // so SendErrorReport attaches nothing.
        if (!zip.Close())
            added = 0;
        CloseHandle(archive);
    }
    return added;
}
