#include "engine/fat32/ShortName.h"

#include <cstring>

#include "common/SimpleException.h"
#include "common/TextConv.h"
#include "common/Utf.h"
#include "engine/fat32/NameCase.h"

using namespace fat32;

namespace {

const size_t kBaseBytes = 8;
const size_t kExtBytes = 3;
const size_t kMaxDosNameChars = 16;
const size_t kBasisChars = 6;
const uint32_t kMaxTail = 999999;  // "X~999999" fills all eight base bytes

uint32_t UpperAscii(uint32_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// Characters a short name may hold besides A-Z and 0-9. Lower case letters
// are not among them: short names are stored upper-cased.
bool IsShortNameChar(uint32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return c != 0 && c < 0x80 && std::strchr("$%'-_@~`!(){}^#&", static_cast<int>(c)) != nullptr;
}

std::vector<uint32_t> DecodeName(const wchar_t* name, size_t length) {
    std::vector<uint32_t> points;
    size_t index = 0;
    while (index < length)
        points.push_back(DecodeUtf16(name, length, &index));
    return points;
}

ShortNameField MakeField(const std::string& base, const std::string& ext) {
    ShortNameField field;
    field.fill(' ');
    std::memcpy(field.data(), base.data(), base.size() < kBaseBytes ? base.size() : kBaseBytes);
    std::memcpy(field.data() + kBaseBytes, ext.data(), ext.size() < kExtBytes ? ext.size() : kExtBytes);
    return field;
}

}  // namespace

ShortNameField ShortNameFromDosName(const wchar_t* name, size_t length) {
    if (length > kMaxDosNameChars)
        length = kMaxDosNameChars;
    std::string narrow = WideToAnsi(std::wstring(name, length));
    if (narrow.size() > kMaxDosNameChars)
        narrow.resize(kMaxDosNameChars);
    size_t dot = narrow.rfind('.');
    ShortNameField field = dot == std::string::npos
                               ? MakeField(narrow, std::string())
                               : MakeField(narrow.substr(0, dot), narrow.substr(dot + 1));
    UpperCaseNameBytes(field.data(), field.size());
    if (field[0] == kDeletedMarker)
        field[0] = kEscapedE5;
    return field;
}

bool LongNameIsShortName(const wchar_t* name, size_t length, ShortNameField* field) {
    std::vector<uint32_t> points = DecodeName(name, length);
    std::string base, ext;
    bool sawDot = false;
    for (uint32_t c : points) {
        if (c == '.') {
            if (sawDot)
                return false;
            sawDot = true;
            continue;
        }
        c = UpperAscii(c);
        if (!IsShortNameChar(c))
            return false;
        (sawDot ? ext : base).push_back(static_cast<char>(c));
    }
    if (base.empty() || base.size() > kBaseBytes || ext.size() > kExtBytes || (sawDot && ext.empty()))
        return false;
    *field = MakeField(base, ext);
    return true;
}

size_t ShortNameSet::FieldHash::operator()(const ShortNameField& field) const {
    size_t hash = 14695981039346656037ull & static_cast<size_t>(-1);
    for (uint8_t byte : field)
        hash = (hash ^ byte) * static_cast<size_t>(1099511628211ull);
    return hash;
}

bool ShortNameSet::Contains(const ShortNameField& field) const { return used_.count(field) != 0; }

void ShortNameSet::Add(const ShortNameField& field) { used_.insert(field); }

ShortNameField ShortNameSet::Generate(const wchar_t* longName, size_t length) {
    std::vector<uint32_t> points;
    for (uint32_t c : DecodeName(longName, length))
        if (c != ' ')
            points.push_back(c);
    size_t start = 0;
    while (start < points.size() && points[start] == '.')
        ++start;
    size_t lastDot = points.size();
    for (size_t i = start; i < points.size(); ++i)
        if (points[i] == '.')
            lastDot = i;

    auto keep = [](uint32_t c) { c = UpperAscii(c); return static_cast<char>(IsShortNameChar(c) ? c : '_'); };
    std::string basis, ext;
    for (size_t i = start; i < lastDot && basis.size() < kBasisChars; ++i)
        if (points[i] != '.')
            basis.push_back(keep(points[i]));
    for (size_t i = lastDot + 1; i < points.size() && ext.size() < kExtBytes; ++i)
        ext.push_back(keep(points[i]));
    if (basis.empty())  // a name made only of dots and spaces
        basis = "_";

    uint32_t& tail = nextTail_[basis + '.' + ext];
    if (tail == 0)
        tail = 1;
    for (; tail <= kMaxTail; ++tail) {
        std::string suffix = "~" + std::to_string(tail);
        ShortNameField field = MakeField(basis.substr(0, kBaseBytes - suffix.size()) + suffix, ext);
        if (!Contains(field)) {
            Add(field);
            ++tail;
            return field;
        }
    }
    throw SimpleException(std::wstring(L"Too many files in one folder share the same short name."),
                          SimpleException::kUserMessage);
}

std::vector<ShortNameField> AssignShortNames(const std::vector<DirectoryItemName>& items) {
    std::vector<ShortNameField> fields(items.size());
    std::vector<bool> assigned(items.size(), false);
    ShortNameSet used;
    // DOS names that items already have come first: they are kept as they are.
    // A long name that is valid 8.3 is kept out of reach of generated names
    // too, so that no short name of one item equals the long name of another.
    for (size_t i = 0; i < items.size(); ++i) {
        const DirectoryItemName& item = items[i];
        if (item.dosName.empty())
            continue;
        fields[i] = ShortNameFromDosName(item.dosName.data(), item.dosName.size());
        assigned[i] = true;
        used.Add(fields[i]);
        ShortNameField own;
        if (LongNameIsShortName(item.longName.data(), item.longName.size(), &own))
            used.Add(own);
    }
    for (size_t i = 0; i < items.size(); ++i) {
        const DirectoryItemName& item = items[i];
        if (assigned[i] || !LongNameIsShortName(item.longName.data(), item.longName.size(), &fields[i]))
            continue;
        if (!used.Contains(fields[i])) {
            assigned[i] = true;
            used.Add(fields[i]);
        }
    }
    for (size_t i = 0; i < items.size(); ++i)
        if (!assigned[i])
            fields[i] = used.Generate(items[i].longName.data(), items[i].longName.size());
    return fields;
}

std::string ShortNameText(const ShortNameField& field) {
    std::string base(reinterpret_cast<const char*>(field.data()), kBaseBytes);
    std::string ext(reinterpret_cast<const char*>(field.data()) + kBaseBytes, kExtBytes);
    base.erase(base.find_last_not_of(' ') + 1);
    ext.erase(ext.find_last_not_of(' ') + 1);
    return ext.empty() ? base : base + "." + ext;
}
