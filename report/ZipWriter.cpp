/*
 * Writes a ZIP archive entry by entry to an output that can be written at any offset. AddEntry
 * writes a local header with blank sizes, streams the data behind it through CopyData, and then
 * writes the header again with the CRC and sizes now known. end_ marks where the next record goes
 * and moves only when an entry is complete, while entries_ collects what the central directory
 * needs. Close writes that directory and the end record, and has to come after the last AddEntry.
 * Sizes and offsets are held to 32 bits and the entry count to 16, and anything larger is refused.
 */
#include "report/ZipWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>

namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr uint32_t kEndOfCentralDirectorySignature = 0x06054b50;
constexpr uint16_t kVersionNeeded = 20;  // deflate
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;
constexpr int kDeflateLevel = 8;
constexpr uint16_t kExtendedTimestampTag = 0x5455;  // "UT"
constexpr uint8_t kTimestampFlags = 0x07;           // modification, access, creation
constexpr uint32_t kArchiveAttribute = 0x20;        // FILE_ATTRIBUTE_ARCHIVE
constexpr uint64_t kMaxField32 = 0xFFFFFFFFu;
constexpr size_t kChunk = 64 * 1024;

void PutLe16(std::vector<uint8_t>& out, uint32_t value) {
    // The casts keep the low byte, so 0x5455 is stored as 55 54.
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutLe32(std::vector<uint8_t>& out, uint32_t value) {
    PutLe16(out, value & 0xFFFF);
    PutLe16(out, value >> 16);
}

void PatchLe32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t UnixField(int64_t seconds) {
    // The clamp to the years 1970 to 2037 keeps the value non-negative and below 2^31, so the
    // narrowing loses nothing.
    return static_cast<uint32_t>(ClampUnixTimeYear(seconds));
}

// The local header carries all three times; the central directory, by the
// Info-ZIP convention, only the modification time (with the same flags).
std::vector<uint8_t> TimestampExtra(const ZipEntryTimes& times, bool central) {
    std::vector<uint8_t> extra;
    PutLe16(extra, kExtendedTimestampTag);
    // The length covers the flag byte and the times that follow: 1 + 4 = 5 centrally, 1 + 3 * 4 =
    // 13 locally.
    PutLe16(extra, central ? 5 : 13);
    extra.push_back(kTimestampFlags);
    PutLe32(extra, UnixField(times.modified));
    if (!central) {
        PutLe32(extra, UnixField(times.accessed));
        PutLe32(extra, UnixField(times.created));
    }
    return extra;
}

// Proleptic Gregorian calendar conversions (days since 1970-01-01).
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
    // January and February count as months of the previous year, so a leap day falls at the year's
    // end and the month formula needs no special case. For 1970-01-01 the year becomes 1969, era
    // 4, year of era 369, day of year 306 and day of era 135080; 4 * 146097 + 135080 - 719468 = 0.
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day) {
    // Reverses DaysFromCivil: day 0 becomes 719468, which gives era 4, day of era 135080, year of
    // era 369 and day of year 306. Month index 10 is January, so the year is raised by one to
    // 1970.
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    year = static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2);
}

int64_t FloorDiv(int64_t value, int64_t divisor) {
    // Division in C++ rounds towards zero, which would put times before 1970 on the wrong day. For
    // -1 and 86400 the quotient 0 is lowered to -1, leaving second 86399 of the day before. The
    // divisor must be positive.
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

}  // namespace

bool IsStoredZipName(const std::string& name) {
    static const char* const kStoredSuffixes[] = {".z", ".zip", ".zoo", ".arc", ".lzh", ".arj", ".gz", ".tgz"};
    std::string lower = name;
    // Suffixes are matched without regard to case. tolower needs a non-negative argument, hence
    // the unsigned char parameter.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* suffix : kStoredSuffixes) {
        const std::string s(suffix);
        if (lower.size() >= s.size() && lower.compare(lower.size() - s.size(), s.size(), s) == 0)
            return true;
    }
    return false;
}

int64_t ClampUnixTimeYear(int64_t seconds) {
    // Far outside any file time; keeps the day arithmetic below in range.
    constexpr int64_t kLimit = int64_t{1} << 50;
    seconds = std::clamp(seconds, -kLimit, kLimit);
    const int64_t days = FloorDiv(seconds, 86400);
    const int64_t secondOfDay = seconds - days * 86400;
    int64_t year;
    unsigned month, day;
    CivilFromDays(days, year, month, day);
    if (year >= 1970 && year <= 2037)
        return seconds;
    // Only the year changes; month, day and time of day stay. One second before 1970 is 1969-12-31
    // 23:59:59 and becomes 1970-12-31 23:59:59.
    year = std::clamp<int64_t>(year, 1970, 2037);
    // 29 February of a leap year has no place in 2037: it becomes 1 March.
    return DaysFromCivil(year, month, day) * 86400 + secondOfDay;
}

ZipWriter::ZipWriter(IZipOutput& output) : output_(output) {}

bool ZipWriter::AddEntry(const std::string& rawName, IZipSource& source, const ZipEntryTimes& times) {
    // The end record holds the count in 16 bits, so 65535 entries are the limit, and the header
    // offset has to fit 32 bits for the cast below.
    if (entries_.size() >= 0xFFFF || end_ > kMaxField32)
        return false;
    Entry entry{};
    entry.name = rawName;
    // ZIP names use forward slashes as separators.
    std::replace(entry.name.begin(), entry.name.end(), '\\', '/');
    if (entry.name.empty() || entry.name.size() > 0xFFFF)
        return false;
    entry.method = IsStoredZipName(entry.name) ? kMethodStored : kMethodDeflated;
    entry.times = times;
    entry.localHeaderOffset = static_cast<uint32_t>(end_);

    const std::vector<uint8_t> extra = TimestampExtra(times, false);
    std::vector<uint8_t> header;
    PutLe32(header, kLocalHeaderSignature);
    PutLe16(header, kVersionNeeded);
    PutLe16(header, 0);  // flags
    PutLe16(header, entry.method);
    PutLe16(header, times.dosTime);
    PutLe16(header, times.dosDate);
    // Remembers where the three blank fields begin, so they can be patched without building the
    // header again.
    const size_t crcField = header.size();
    PutLe32(header, 0);  // CRC-32, compressed and uncompressed size: patched below
    PutLe32(header, 0);
    PutLe32(header, 0);
    PutLe16(header, static_cast<uint32_t>(entry.name.size()));
    PutLe16(header, static_cast<uint32_t>(extra.size()));
    header.insert(header.end(), entry.name.begin(), entry.name.end());
    header.insert(header.end(), extra.begin(), extra.end());

    const uint64_t dataOffset = end_ + header.size();
    // This first write reserves the header's space; its length does not change later, so the data
    // offset is already final.
    if (!output_.WriteAt(end_, header.data(), header.size()) ||
        !CopyData(source, entry.method == kMethodDeflated, dataOffset, entry)) {
        // On failure the output is cut back to end_, and neither end_ nor entries_ has changed, so
        // the next entry starts at the same offset.
        output_.SetEnd(end_);
        return false;
    }
    PatchLe32(&header[crcField], entry.crc);
    PatchLe32(&header[crcField + 4], entry.compressedSize);
    PatchLe32(&header[crcField + 8], entry.size);
    if (!output_.WriteAt(end_, header.data(), header.size())) {
        output_.SetEnd(end_);
        return false;
    }
    end_ = dataOffset + entry.compressedSize;
    entries_.push_back(entry);
    return true;
}

bool ZipWriter::CopyData(IZipSource& source, bool compress, uint64_t dataOffset, Entry& entry) {
    std::vector<uint8_t> input(kChunk);
    std::vector<uint8_t> output(kChunk);
    uint64_t size = 0;
    uint64_t written = 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    auto emit = [&](const uint8_t* data, size_t count) {
        // The limit is tested before writing, so the compressed size still fits its 32-bit field.
        if (written + count > kMaxField32 || !output_.WriteAt(dataOffset + written, data, count))
            return false;
        written += count;
        return true;
    };

    z_stream stream{};
    // Raw deflate (negative window bits): ZIP has its own header and CRC.
    if (compress && deflateInit2(&stream, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    bool ok = true;
    for (bool finished = false; ok && !finished;) {
        const long long got = source.Read(input.data(), input.size());
        // A negative count is a read error, and one larger than the buffer cannot be true; both
        // stop the copy.
        if (got < 0 || static_cast<unsigned long long>(got) > input.size()) {
            ok = false;
            break;
        }
        // A read of zero bytes marks the end. The pass still goes on, because deflate needs a last
        // call with Z_FINISH even when there is no input left.
        finished = got == 0;
        size += static_cast<uint64_t>(got);
        // Checked during the copy, as the source's length is not known in advance.
        if (size > kMaxField32) {
            ok = false;
            break;
        }
        crc = crc32(crc, input.data(), static_cast<uInt>(got));
        if (!compress) {
            ok = emit(input.data(), static_cast<size_t>(got));
            continue;
        }
        stream.next_in = input.data();
        stream.avail_in = static_cast<uInt>(got);
        const int flush = finished ? Z_FINISH : Z_NO_FLUSH;
        int result;
        do {
            stream.next_out = output.data();
            stream.avail_out = static_cast<uInt>(output.size());
            result = deflate(&stream, flush);
            if (result == Z_STREAM_ERROR) {
                ok = false;
                break;
            }
            // A full output buffer means deflate may hold more, so it is called again until some
            // space is left over. Only Z_STREAM_ERROR is treated as fatal; a call that could make
            // no progress just emits zero bytes.
            ok = emit(output.data(), output.size() - stream.avail_out);
        } while (ok && stream.avail_out == 0);
        if (ok && finished && result != Z_STREAM_END)
            ok = false;
    }
    // Errors leave the loop by break or through ok, not by return, so the deflate state is
    // released on those paths too.
    if (compress)
        deflateEnd(&stream);
    if (!ok)
        return false;
    // The entry is filled in only after success; both totals were kept within 32 bits above.
    entry.crc = static_cast<uint32_t>(crc);
    entry.size = static_cast<uint32_t>(size);
    entry.compressedSize = static_cast<uint32_t>(written);
    return true;
}

bool ZipWriter::Close() {
    std::vector<uint8_t> directory;
    for (const Entry& entry : entries_) {
        // The same clamped modification time is written here as in the local header.
        const std::vector<uint8_t> extra = TimestampExtra(entry.times, true);
        PutLe32(directory, kCentralHeaderSignature);
        PutLe16(directory, kVersionNeeded);  // made by: MS-DOS attributes, version 2.0
        PutLe16(directory, kVersionNeeded);
        PutLe16(directory, 0);
        PutLe16(directory, entry.method);
        PutLe16(directory, entry.times.dosTime);
        PutLe16(directory, entry.times.dosDate);
        PutLe32(directory, entry.crc);
        PutLe32(directory, entry.compressedSize);
        PutLe32(directory, entry.size);
        PutLe16(directory, static_cast<uint32_t>(entry.name.size()));
        PutLe16(directory, static_cast<uint32_t>(extra.size()));
        PutLe16(directory, 0);  // comment length
        PutLe16(directory, 0);  // disk number
        PutLe16(directory, 0);  // internal attributes
        PutLe32(directory, kArchiveAttribute);
        PutLe32(directory, entry.localHeaderOffset);
        directory.insert(directory.end(), entry.name.begin(), entry.name.end());
        directory.insert(directory.end(), extra.begin(), extra.end());
    }
    // The directory's offset and size are 32-bit fields, so its end has to stay within that range.
    if (end_ + directory.size() > kMaxField32)
        return false;
    const uint32_t count = static_cast<uint32_t>(entries_.size());
    // The size is taken before the end record is appended to the same buffer, because that record
    // must not count itself.
    const uint32_t directorySize = static_cast<uint32_t>(directory.size());
    PutLe32(directory, kEndOfCentralDirectorySignature);
    PutLe16(directory, 0);  // this disk
    PutLe16(directory, 0);  // disk with the central directory
    PutLe16(directory, count);
    PutLe16(directory, count);
    PutLe32(directory, directorySize);
    PutLe32(directory, static_cast<uint32_t>(end_));
    PutLe16(directory, 0);  // comment length
    // end_ is left where it was, so an entry added after this would be written over the directory.
    return output_.WriteAt(end_, directory.data(), directory.size()) &&
           output_.SetEnd(end_ + directory.size());
}
