#pragma once
// A test case's name for GoogleTest from the sentence that says why it is
// there: letters and digits kept, everything else an underscore.
#include <cctype>
#include <string>

inline std::string CaseName(const char* why) {
    std::string name;
    for (const char* c = why; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}
