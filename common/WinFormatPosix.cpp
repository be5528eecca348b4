// The C library here reads "%s" in a wide format as a narrow string and knows
// neither "%I64d" nor "%ws". This walks the format itself: strings are copied
// with their UTF-16/UTF-8 conversion done here, and each numeric conversion is
// handed to snprintf alone with its length modifier translated.
#include "common/WinFormat.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/Utf.h"

namespace {

// Bounded writer behind one Format call. One unit of the capacity is held back for the terminator,
// so capacity must be at least 1; Format returns early for 0. Units past the limit are dropped
// silently while the format is still walked to its end.
template <typename Char>
class Output {
public:
    Output(Char* buffer, size_t capacity) : buffer_(buffer), limit_(capacity - 1) {}
    void Put(uint32_t codePoint);
    void PutAscii(const char* text, size_t length) {
        for (size_t i = 0; i < length; ++i)
            PutUnit(static_cast<unsigned char>(text[i]));
    }
    size_t Finish() {
        buffer_[used_] = 0;
        return used_;
    }
    size_t Used() const { return used_; }
    void PutUnit(uint32_t unit) {
        // full_ also stops later, shorter characters from filling the gap, so nothing appears
        // after a character that was left out.
        if (used_ < limit_ && !full_)
            buffer_[used_++] = static_cast<Char>(unit);
    }
    bool Room(size_t units) const { return used_ + units <= limit_; }

private:
    Char* buffer_;
    size_t limit_;
    size_t used_ = 0;
    bool full_ = false;  // set once a character did not fit whole
};

template <>
void Output<char>::Put(uint32_t codePoint) {
    char bytes[4];
    // Encoded before anything is written, because the byte count decides whether the character
    // fits.
    size_t length = EncodeUtf8(codePoint, bytes);
    if (!Room(length)) {  // never leave half a character behind
        full_ = true;
        return;
    }
    PutAscii(bytes, length);
}

template <>
void Output<wchar_t>::Put(uint32_t codePoint) {
    if (codePoint < 0x10000) {
        PutUnit(codePoint);
        return;
    }
    // Both surrogates go in or neither does.
    if (!Room(2)) {
        full_ = true;
        return;
    }
    codePoint -= 0x10000;
    PutUnit(0xD800 + (codePoint >> 10));
    PutUnit(0xDC00 + (codePoint & 0x3FF));
}

// One parsed conversion, filled by ParseDirective and used to choose and format the argument. A
// width or precision of -1 means none was given, and NumericFormat then leaves it out.
struct Directive {
    std::string flags;
    int width = -1;
    int precision = -1;
    enum Size { kDefault, kShort, kChar, kLong, kLongLong, kSizeT, kIntMax, kPtrDiff, kLongDouble };
    Size size = kDefault;
    bool wideText = false;    // 'w' or 'l' before s/c
    bool narrowText = false;  // 'h' before s/c
    char conversion = 0;
};

// Reads one code point of a string argument of either width.
struct TextArg {
    // Exactly one of the two pointers is set, and Next picks the decoder by testing wide. The
    // length counts units of that text, not characters.
    const char* narrow = nullptr;
    const wchar_t* wide = nullptr;
    size_t length = 0;
    size_t index = 0;
    bool Done() const { return index >= length; }
    uint32_t Next() {
        return wide ? DecodeUtf16(wide, length, &index) : DecodeUtf8(narrow, length, &index);
    }
};

// The text is taken by value, so the counting pass and the writing pass each start from the first
// character.
template <typename Char>
void PutPadded(Output<Char>& out, const Directive& directive, TextArg text) {
    // Width and precision count characters of the text.
    size_t limit = directive.precision >= 0 ? static_cast<size_t>(directive.precision) : SIZE_MAX;
    size_t characters = 0;
    // Characters are counted before any output because right-aligned text needs its padding first.
    // The count stops at the precision, so "%.2s" of a three-character string counts 2 and the
    // second pass writes just those.
    for (TextArg probe = text; !probe.Done() && characters < limit; probe.Next())
        ++characters;
    bool left = directive.flags.find('-') != std::string::npos;
    size_t pad = directive.width > 0 && static_cast<size_t>(directive.width) > characters
                     ? static_cast<size_t>(directive.width) - characters
                     : 0;
    // Padding is spaces even when the '0' flag was given; that flag matters only to the numeric
    // conversions.
    if (!left)
        for (size_t i = 0; i < pad; ++i)
            out.PutUnit(' ');
    for (size_t i = 0; i < characters; ++i)
        out.Put(text.Next());
    if (left)
        for (size_t i = 0; i < pad; ++i)
            out.PutUnit(' ');
}

size_t Length(const char* text) { return std::strlen(text); }
size_t Length(const wchar_t* text) {
    size_t length = 0;
    while (text[length])
        ++length;
    return length;
}

// Widths beyond any buffer are cut, so the digits cannot overflow an int.
template <typename Char>
int Accumulate(int value, Char digit) {
    // The previous value is at most 100000, so this step reaches 1000009 at most, well inside an
    // int.
    value = value * 10 + static_cast<int>(digit - '0');
    return value > 100000 ? 100000 : value;
}

// Starts just after the '%' and returns the position after the conversion character. The argument
// list is passed by reference because '*' takes its int from it, and the caller must then read the
// value that follows.
template <typename Char>
const Char* ParseDirective(const Char* p, Directive& directive, va_list& args) {
    // A leading '0' is a flag and not part of the width: "%08d" gives the flag '0' and width 8.
    while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0')
        directive.flags.push_back(static_cast<char>(*p++));
    if (*p == '*') {
        directive.width = va_arg(args, int);
        // A negative '*' width means left alignment, as in printf: -6 becomes the flag '-' and
        // width 6.
        if (directive.width < 0) {
            directive.flags.push_back('-');
            directive.width = -directive.width;
        }
        ++p;
    } else {
        for (directive.width = -1; *p >= '0' && *p <= '9'; ++p)
            directive.width = Accumulate(directive.width < 0 ? 0 : directive.width, *p);
    }
    if (*p == '.') {
        ++p;
        // A bare '.' means precision 0, so "%.s" prints no characters.
        directive.precision = 0;
        if (*p == '*') {
            // A negative value needs no handling here, since NumericFormat and PutPadded both
            // treat it as no precision.
            directive.precision = va_arg(args, int);
            ++p;
        } else {
            for (; *p >= '0' && *p <= '9'; ++p)
                directive.precision = Accumulate(directive.precision, *p);
        }
    }
    for (;;) {
        // The longer forms must be tested before a bare 'I'; otherwise "%I64d" would be read as a
        // size_t conversion named '6'. Each test looks at p[1] only after p[0] has matched, so it
        // does not read past the terminator.
        if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
            directive.size = Directive::kLongLong;
            p += 3;
        } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
            // The size stays at the default, because an int already has 32 bits here.
            p += 3;
        } else if (*p == 'I' || *p == 'z') {
            directive.size = Directive::kSizeT;
            ++p;
        } else if (*p == 'j') {
            directive.size = Directive::kIntMax;
            ++p;
        } else if (*p == 't') {
            directive.size = Directive::kPtrDiff;
            ++p;
        } else if (*p == 'L') {
            directive.size = Directive::kLongDouble;
            ++p;
        } else if (*p == 'h') {
            // A second 'h' turns short into char; 'l' below works the same way, from long to long
            // long.
            directive.size = directive.size == Directive::kShort ? Directive::kChar : Directive::kShort;
            directive.narrowText = true;
            ++p;
        } else if (*p == 'l') {
            directive.size = directive.size == Directive::kLong ? Directive::kLongLong : Directive::kLong;
            directive.wideText = true;
            ++p;
        } else if (*p == 'w') {
            directive.wideText = true;
            ++p;
        } else {
            break;
        }
    }
    // At the end of the format the conversion is 0 and p stays on the terminator, so the loop in
    // Format stops there.
    directive.conversion = static_cast<char>(*p);
    return *p ? p + 1 : p;
}

// Rebuilds a narrow format for a single value, with '*' already replaced by its number: "%-*I64d"
// with width 6 becomes "%-6lld".
std::string NumericFormat(const Directive& directive, const char* sizeModifier) {
    std::string format = "%" + directive.flags;
    if (directive.width >= 0)
        format += std::to_string(directive.width);
    if (directive.precision >= 0)
        format += "." + std::to_string(directive.precision);
    return format + sizeModifier + directive.conversion;
}

// Reads exactly one argument, of the type the size calls for. A branch that read another type
// would also misplace the arguments after it.
template <typename Char>
void PutInteger(Output<Char>& out, const Directive& directive, va_list& args) {
    bool isSigned = directive.conversion == 'd' || directive.conversion == 'i';
    char digits[512];
    int length;
    switch (directive.size) {
        case Directive::kLongLong:
        case Directive::kIntMax:
            length = isSigned ? snprintf(digits, sizeof digits, NumericFormat(directive, "ll").c_str(),
                                         va_arg(args, long long))
                              : snprintf(digits, sizeof digits, NumericFormat(directive, "ll").c_str(),
                                         va_arg(args, unsigned long long));
            break;
        case Directive::kLong:
        case Directive::kSizeT:
        case Directive::kPtrDiff:
            length = isSigned ? snprintf(digits, sizeof digits, NumericFormat(directive, "l").c_str(),
                                         va_arg(args, long))
                              : snprintf(digits, sizeof digits, NumericFormat(directive, "l").c_str(),
                                         va_arg(args, unsigned long));
            break;
        // Short and char arguments arrive promoted to int, so they are read as int, and "h" or
        // "hh" makes snprintf narrow them again.
        default: {
            const char* modifier = directive.size == Directive::kShort  ? "h"
                                   : directive.size == Directive::kChar ? "hh"
                                                              : "";
            length = isSigned ? snprintf(digits, sizeof digits,
                                         NumericFormat(directive, modifier).c_str(), va_arg(args, int))
                              : snprintf(digits, sizeof digits,
                                         NumericFormat(directive, modifier).c_str(),
                                         va_arg(args, unsigned int));
        }
    }
    // snprintf returns the length it wanted, not what it stored: for "%600d" it returns 600 while
    // digits holds 511 characters. The copy is therefore limited to the buffer.
    if (length > 0)
        out.PutAscii(digits, std::min(static_cast<size_t>(length), sizeof digits - 1));
}

template <typename Char>
void PutFloat(Output<Char>& out, const Directive& directive, va_list& args) {
    char digits[512];
    // A float argument arrives promoted to double, so only 'L' changes the type that is read.
    int length = directive.size == Directive::kLongDouble
                     ? snprintf(digits, sizeof digits, NumericFormat(directive, "L").c_str(),
                                va_arg(args, long double))
                     : snprintf(digits, sizeof digits, NumericFormat(directive, "").c_str(),
                                va_arg(args, double));
    if (length > 0)
        out.PutAscii(digits, std::min(static_cast<size_t>(length), sizeof digits - 1));
}

// In a narrow format a plain %s/%c is narrow; in a wide format it is wide.
// 'h' forces narrow, 'l'/'w' force wide, and %S/%C take the other width.
template <typename Char>
bool ArgumentIsWide(const Directive& directive) {
    const bool formatIsWide = sizeof(Char) != 1;
    if (directive.narrowText)
        return false;
    if (directive.wideText)
        return true;
    // In a narrow format "%S" is therefore wide and in a wide one it is narrow. A 'h', 'l' or 'w'
    // has already decided above, whatever the letter's case.
    bool swapped = directive.conversion == 'S' || directive.conversion == 'C';
    return formatIsWide != swapped;
}

// Copies plain text and hands each directive to the routine for its kind, all of them reading from
// the one list, walk, in format order. Returns the units written without the terminator.
template <typename Char>
size_t Format(Char* buffer, size_t capacity, const Char* format, va_list args) {
    if (capacity == 0)
        return 0;
    Output<Char> out(buffer, capacity);
    // A local copy can be passed as va_list&. The parameter could not where va_list is an array
    // type, since it is then only a pointer.
    va_list walk;
    va_copy(walk, args);
    for (const Char* p = format; *p;) {
        if (*p != '%') {
            // Literal units are copied without decoding, so UTF-8 bytes in a narrow format pass
            // through unchanged.
            out.PutUnit(static_cast<uint32_t>(*p++) & (sizeof(Char) == 1 ? 0xFF : 0xFFFFFFFF));
            continue;
        }
        Directive directive;
        p = ParseDirective(p + 1, directive, walk);
        switch (directive.conversion) {
            case 'd': case 'i': case 'u': case 'o': case 'x': case 'X':
                PutInteger(out, directive, walk);
                break;
            case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
                PutFloat(out, directive, walk);
                break;
            case 's': case 'S': {
                TextArg text;
                if (ArgumentIsWide<Char>(directive)) {
                    text.wide = va_arg(walk, const wchar_t*);
                    if (!text.wide)
                        text.wide = L"(null)";
                    text.length = Length(text.wide);
                } else {
                    text.narrow = va_arg(walk, const char*);
                    if (!text.narrow)
                        text.narrow = "(null)";
                    text.length = Length(text.narrow);
                }
                PutPadded(out, directive, text);
                break;
            }
            case 'c': case 'C': {
                // Both widths arrive promoted to int.
                wchar_t unit = static_cast<wchar_t>(va_arg(walk, int));
                char byte = static_cast<char>(unit);
                TextArg text;
                if (ArgumentIsWide<Char>(directive))
                    text.wide = &unit;
                else
                    text.narrow = &byte;
                // Set to 1 and not measured, so a zero character is written too. The pointer
                // refers to a local that lives until PutPadded returns.
                text.length = 1;
                PutPadded(out, directive, text);
                break;
            }
            case 'p': {
                char digits[32];
                int length = snprintf(digits, sizeof digits, "%p", va_arg(walk, void*));
                if (length > 0)
                    out.PutAscii(digits, static_cast<size_t>(length));
                break;
            }
            // The argument is still taken from the list so that later conversions read their own.
            case 'n':
                (void)va_arg(walk, int*);  // writing through it is never wanted
                break;
            case '%':
                out.PutUnit('%');
                break;
            default:
                break;  // an unknown or cut conversion prints nothing
        }
    }
    va_end(walk);
    return out.Finish();
}

}  // namespace

size_t VFormatA(char* buffer, size_t capacity, const char* format, va_list args) {
    return Format(buffer, capacity, format, args);
}

size_t VFormatW(wchar_t* buffer, size_t capacity, const wchar_t* format, va_list args) {
    return Format(buffer, capacity, format, args);
}
