#pragma once
// The 8.3 name of a short directory entry as text: blank padding dropped, a
// dot before a non-empty extension, a leading 0x05 read as the byte 0xE5 it
// stands for, and the NT case flags (byte 12) applied, so that a name that
// Windows or Linux stored as "readme.txt" with only a short entry is shown
// as it was typed.
#include <cstdint>
#include <string>

// The name in the stored bytes (OEM code page), letters of the base or the
// extension in lower case where caseFlags says so (ASCII letters only, as
// the flags are written only for names whose letters are all ASCII).
std::string ShortNameText(const uint8_t* name11, uint8_t caseFlags);

// Whether the 11 bytes are a name FAT drivers can open: no control byte
// (but a leading 0x05), none of " * + , . / : ; < = > ? [ \ ] | and DEL, and
// no blank first byte.
bool ValidShortName(const uint8_t* name11);
