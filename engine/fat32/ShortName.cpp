#include "engine/fat32/ShortName.h"

#include <algorithm>
#include <cstring>

#include "common/SimpleException.h"
#include "common/Utf.h"
#include "engine/fat32/OemCodePage.h"

using namespace fat32;

namespace {

const size_t kBaseBytes = 8;
const size_t kExtBytes = 3;
const size_t kBasisBytes = 6;
const uint32_t kMaxTail = 999999;  // "X~999999" fills all eight base bytes

// The bytes one character of a short name takes: one, or two in a
// double-byte code page (kept with room to spare).
const size_t kMaxCharBytes = 4;

// ASCII characters a short name may hold: A-Z, 0-9 and these. Lower case
// letters are not among them: short names are stored upper-cased.
struct ShortNameChars {
    bool allowed[0x80] = {};
    constexpr ShortNameChars() {
        for (uint32_t c = 'A'; c <= 'Z'; ++c)
            allowed[c] = true;
        for (uint32_t c = '0'; c <= '9'; ++c)
            allowed[c] = true;
        for (const char* c = "$%'-_@~`!(){}^#&"; *c; ++c)
            allowed[static_cast<uint8_t>(*c)] = true;
    }
};
constexpr ShortNameChars kShortNameChars;

bool IsShortNameChar(uint32_t c) { return c < 0x80 && kShortNameChars.allowed[c]; }

std::vector<uint32_t> DecodeName(const wchar_t* name, size_t length) {
    std::vector<uint32_t> points;
    size_t index = 0;
    while (index < length)
        points.push_back(DecodeUtf16(name, length, &index));
    return points;
}

// Writes the short-name bytes of one character, upper-cased, to out and
// returns how many: ASCII that a short name can hold, or a character of the
// OEM code page beyond ASCII (whose first byte is then 0x80 or above; lower
// bytes there are control codes or best-fit look-alikes). 0 otherwise.
size_t ShortNameBytes(uint32_t c, char* out) {
    // ASCII upper-cased here, as UpperCaseChar would: most names are ASCII.
    c = c < 0x80 ? (c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c) : UpperCaseChar(c);
    if (c < 0x80) {
        if (!IsShortNameChar(c))
            return 0;
        out[0] = static_cast<char>(c);
        return 1;
    }
    std::string bytes;
    if (!OemBytesOf(c, &bytes) || bytes.empty() || bytes.size() > kMaxCharBytes ||
        static_cast<uint8_t>(bytes[0]) < 0x80)
        return 0;
    std::memcpy(out, bytes.data(), bytes.size());
    return bytes.size();
}

// Whole characters from the front of chars, as many as fit in limit bytes.
std::string Within(const std::vector<std::string>& chars, size_t limit) {
    std::string joined;
    for (const std::string& bytes : chars) {
        if (joined.size() + bytes.size() > limit)
            break;
        joined += bytes;
    }
    return joined;
}

// The field of a base made of two parts (a cut basis and a "~N" tail) and an
// extension; each part is cut at what the field holds.
ShortNameField MakeField(const char* base, size_t baseBytes, const char* tail, size_t tailBytes, const char* ext,
                         size_t extBytes) {
    ShortNameField field;
    field.fill(' ');
    baseBytes = std::min(baseBytes, kBaseBytes);
    tailBytes = std::min(tailBytes, kBaseBytes - baseBytes);
    // std::copy: an absent part is a null pointer with no bytes, which memcpy may not get.
    std::copy(base, base + baseBytes, field.data());
    std::copy(tail, tail + tailBytes, field.data() + baseBytes);
    std::copy(ext, ext + std::min(extBytes, kExtBytes), field.data() + kBaseBytes);
    if (field[0] == kDeletedMarker)
        field[0] = kEscapedE5;
    return field;
}

// The bytes of the first characters of a name part, each character whole,
// and where each ends. Generate takes characters only while fewer than nine
// bytes are held, so a part never holds more than eight bytes and one
// character (four bytes at most in any code page).
struct CharBytes {
    static const size_t kMaxBytes = kBaseBytes + kMaxCharBytes;
    char data[kMaxBytes] = {};
    uint8_t ends[kMaxBytes] = {};
    size_t count = 0;

    CharBytes() = default;
    explicit CharBytes(const char* text) { Append(text, std::strlen(text)); }
    size_t Bytes() const { return count ? ends[count - 1] : 0; }
    void Append(const char* bytes, size_t size) {
        if (count == kMaxBytes || size > kMaxBytes - Bytes())
            return;
        std::memcpy(data + Bytes(), bytes, size);
        ends[count] = static_cast<uint8_t>(Bytes() + size);
        ++count;
    }
    // The bytes of the whole characters from the front that fit in limit.
    size_t Within(size_t limit) const {
        size_t bytes = 0;
        for (size_t i = 0; i < count && ends[i] <= limit; ++i)
            bytes = ends[i];
        return bytes;
    }
};

// Whether a long name is its own 8.3 name, for names of either unit type
// (LongNameIsShortName in ShortName.h).
template <typename Unit>
bool NameIsShortName(const Unit* name, size_t length, ShortNameField* field) {
    char base[kBaseBytes], ext[kExtBytes];
    size_t baseBytes = 0, extBytes = 0;
    char bytes[kMaxCharBytes];
    bool sawDot = false;
    size_t index = 0;
    while (index < length) {
        const uint32_t c = DecodeUtf16(name, length, &index);
        if (c == '.') {
            if (sawDot)
                return false;
            sawDot = true;
            continue;
        }
        const size_t size = ShortNameBytes(c, bytes);
        if (size == 0)
            return false;
        char* part = sawDot ? ext : base;
        size_t& used = sawDot ? extBytes : baseBytes;
        // Most long names are longer than 8.3: no need to read them whole.
        if (size > (sawDot ? kExtBytes : kBaseBytes) - used)
            return false;
        std::memcpy(part + used, bytes, size);
        used += size;
    }
    if (baseBytes == 0 || (sawDot && extBytes == 0))
        return false;
    *field = MakeField(base, baseBytes, nullptr, 0, ext, extBytes);
    return true;
}

}  // namespace

bool LongNameIsShortName(const char16_t* name, size_t length, ShortNameField* field) {
    return NameIsShortName(name, length, field);
}

bool LongNameIsShortName(const wchar_t* name, size_t length, ShortNameField* field) {
    return NameIsShortName(name, length, field);
}

// A DOS name is taken as it stands exactly when a long name would be its
// own short name: the same characters, one dot at most, 8.3 bytes.
bool DosNameField(const char16_t* name, size_t length, ShortNameField* field) {
    return NameIsShortName(name, length, field);
}

bool DosNameField(const wchar_t* name, size_t length, ShortNameField* field) {
    return NameIsShortName(name, length, field);
}

namespace {

// Eleven bytes compared as two words: std::array's == calls memcmp, which
// dominated the naming of large folders.
bool SameField(const ShortNameField& a, const ShortNameField& b) {
    uint64_t headA, headB;
    uint32_t tailA, tailB;
    std::memcpy(&headA, a.data(), 8);
    std::memcpy(&headB, b.data(), 8);
    std::memcpy(&tailA, a.data() + 7, 4);
    std::memcpy(&tailB, b.data() + 7, 4);
    return headA == headB && tailA == tailB;
}

// No name field starts with a zero byte (it would end the directory).
bool IsEmptySlot(const ShortNameField& slot) { return slot[0] == 0; }

}  // namespace

size_t ShortNameSet::SlotOf(const ShortNameField& field) const {
    uint64_t hash = 14695981039346656037ull;
    for (uint8_t byte : field)
        hash = (hash ^ byte) * 1099511628211ull;
    const size_t mask = slots_.size() - 1;
    size_t slot = static_cast<size_t>(hash ^ (hash >> 32)) & mask;
    while (!IsEmptySlot(slots_[slot]) && !SameField(slots_[slot], field))
        slot = (slot + 1) & mask;
    return slot;
}

bool ShortNameSet::Add(const ShortNameField& field) {
    if (IsEmptySlot(field))
        return true;  // no name field starts with a zero byte
    if (2 * (count_ + 1) > slots_.size()) {
        std::vector<ShortNameField> previous(slots_.empty() ? 32 : 2 * slots_.size());
        slots_.swap(previous);  // twice as large, and empty
        for (const ShortNameField& kept : previous)
            if (!IsEmptySlot(kept))
                slots_[SlotOf(kept)] = kept;
    }
    ShortNameField& slot = slots_[SlotOf(field)];
    if (!IsEmptySlot(slot))
        return false;
    slot = field;
    ++count_;
    return true;
}

ShortNameField ShortNameSet::Generate(const char16_t* longName, size_t length) {
    // Scratch kept from call to call: a directory generates many names.
    std::vector<uint32_t>& points = points_;
    points.clear();
    size_t index = 0;
    while (index < length) {
        const uint32_t c = DecodeUtf16(longName, length, &index);
        if (c != ' ')
            points.push_back(c);
    }
    size_t start = 0;
    while (start < points.size() && points[start] == '.')
        ++start;
    size_t lastDot = points.size();
    for (size_t i = start; i < points.size(); ++i)
        if (points[i] == '.')
            lastDot = i;

    // Whole characters, so that no cut below splits a character of a
    // double-byte code page. A cut takes whole characters from the front
    // while they fit, so the characters past the first eight bytes of the
    // basis (three of the extension) are never used.
    CharBytes basisChars, extChars;
    char bytes[kMaxCharBytes];
    for (size_t i = start; i < points.size(); ++i) {
        if (points[i] == '.')
            continue;
        CharBytes& chars = i < lastDot ? basisChars : extChars;
        if (chars.Bytes() > (&chars == &basisChars ? kBaseBytes : kExtBytes))
            continue;
        const size_t size = ShortNameBytes(points[i], bytes);
        if (size > 0)
            chars.Append(bytes, size);
        else
            chars.Append("_", 1);
    }
    if (basisChars.Within(kBasisBytes) == 0)  // a name made only of dots and spaces
        basisChars = CharBytes("_");
    const size_t basisBytes = basisChars.Within(kBasisBytes);
    const size_t extBytes = extChars.Within(kExtBytes);

    std::string& key = tailKey_;
    key.assign(basisChars.data, basisBytes);
    key.push_back('.');
    key.append(extChars.data, extBytes);
    uint32_t& tail = nextTail_[key];
    if (tail == 0)
        tail = 1;
    for (; tail <= kMaxTail; ++tail) {
        char suffix[8];
        size_t suffixBytes = 0;
        for (uint32_t rest = tail; rest > 0; rest /= 10)
            suffix[sizeof suffix - 1 - suffixBytes++] = static_cast<char>('0' + rest % 10);
        suffix[sizeof suffix - 1 - suffixBytes++] = '~';
        ShortNameField field = MakeField(basisChars.data, basisChars.Within(kBaseBytes - suffixBytes),
                                         suffix + sizeof suffix - suffixBytes, suffixBytes, extChars.data, extBytes);
        if (Add(field)) {
            ++tail;
            return field;
        }
    }
    throw SimpleException(std::wstring(L"Too many files in one folder share the same short name."),
                          SimpleException::kUserMessage);
}

std::vector<ShortNameField> AssignShortNames(const std::vector<DirectoryItemName>& items) {
    std::vector<DirectoryItemNameRef> refs;
    refs.reserve(items.size());
    std::vector<std::u16string> units;
    units.reserve(2 * items.size());
    for (const DirectoryItemName& item : items) {
        units.push_back(WideToUtf16(item.longName));
        units.push_back(WideToUtf16(item.dosName));
        refs.push_back({units[units.size() - 2], units.back()});
    }
    return AssignShortNames(refs);
}

std::vector<ShortNameField> AssignShortNames(const std::vector<DirectoryItemNameRef>& items) {
    std::vector<ShortNameField> fields(items.size());
    std::vector<bool> assigned(items.size(), false);
    ShortNameSet used;
    // DOS names that items already have come first: they are kept as they
    // are, unless the code page cannot hold one or an earlier item of this
    // folder already holds the same short name (two links of one file, two
    // names that meet in the code page); such an item gets a generated name.
    for (size_t i = 0; i < items.size(); ++i) {
        const std::u16string_view dosName = items[i].dosName;
        if (!dosName.empty() && DosNameField(dosName.data(), dosName.size(), &fields[i]) && used.Add(fields[i]))
            assigned[i] = true;
    }
    // A long name that is valid 8.3 is kept out of reach of generated names
    // too, so that no short name of one item equals the long name of another.
    for (size_t i = 0; i < items.size(); ++i) {
        ShortNameField own;
        const std::u16string_view longName = items[i].longName;
        if (!items[i].dosName.empty() && LongNameIsShortName(longName.data(), longName.size(), &own))
            used.Add(own);
    }
    for (size_t i = 0; i < items.size(); ++i) {
        const std::u16string_view longName = items[i].longName;
        if (!assigned[i] && LongNameIsShortName(longName.data(), longName.size(), &fields[i]) &&
            used.Add(fields[i]))
            assigned[i] = true;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        if (assigned[i])
            continue;
        const std::u16string_view source = items[i].longName.empty() ? items[i].dosName : items[i].longName;
        fields[i] = used.Generate(source.data(), source.size());
    }
    return fields;
}

std::string LabelBytes(const wchar_t* label, size_t length) {
    std::vector<std::string> chars;
    std::string bytes;
    for (uint32_t c : DecodeName(label, length)) {
        if (c < 0x80)
            chars.push_back(c >= 0x20 ? std::string(1, static_cast<char>(c)) : "_");
        else
            chars.push_back(OemBytesOf(c, &bytes) && static_cast<uint8_t>(bytes[0]) >= 0x80 ? bytes : "_");
    }
    return Within(chars, kBaseBytes + kExtBytes);
}

std::string ShortNameText(const ShortNameField& field) {
    std::string base(reinterpret_cast<const char*>(field.data()), kBaseBytes);
    std::string ext(reinterpret_cast<const char*>(field.data()) + kBaseBytes, kExtBytes);
    base.erase(base.find_last_not_of(' ') + 1);
    ext.erase(ext.find_last_not_of(' ') + 1);
    return ext.empty() ? base : base + "." + ext;
}
