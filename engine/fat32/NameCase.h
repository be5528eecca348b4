#pragma once
// Upper-casing of short-name bytes in the system's narrow character set.
#include <cstddef>
#include <cstdint>

// Upper-cases count (at most 11) name bytes in place. On Windows this goes
// through the C runtime with the user's default locale, which stays selected
// for the whole process afterwards; elsewhere narrow text is UTF-8 and only
// ASCII letters change. Bytes that do not convert cleanly are left as they are.
void UpperCaseNameBytes(uint8_t* bytes, size_t count);
