#pragma once
// Text read from a volume (names, labels, anything in a message built from
// them) reaches terminals, log files and the tools that read them; those act
// on control characters: ESC starts sequences that set a window's title,
// clear the screen or worse, BEL rings. Every place that prints such text
// shows its control characters escaped, in one style, so that a name stays
// recognisable and no byte of it is ever acted on.
//
// The style, for narrow text (UTF-8 on Linux), close to what GNU ls -b and
// git print: every byte of a C0 control (0x00 to 0x1F), of DEL (0x7F), of a
// C1 control (U+0080 to U+009F, bytes C2 80 to C2 9F in UTF-8) and of a
// malformed UTF-8 sequence is shown as a backslash escape: \a \b \t \n \v \f
// \r by their C names, every other one as three octal digits (ESC is \033,
// an invalid byte FF is \377). A backslash stands as it is, so escaping
// escaped text changes nothing; a name that holds a backslash followed by
// digits reads the same as the escape, which only the exact bytes of
// `tree` into a pipe tell apart.
#include <cstddef>
#include <string>

// The narrow text with its control characters escaped. With utf8 false (the
// ANSI code pages of Windows, where every byte above 0x7F is a character of
// its own) only C0 and DEL are escaped.
std::string EscapeControls(const std::string& text, bool utf8 = true);

// The same, but line feeds stay: for the program's own sentences, some of
// which run over two lines, once the names in them are escaped or to be.
std::string EscapeControlsKeepingLines(const std::string& text);

// The same into a buffer of capacity bytes (a terminator included): whole
// characters and escapes only, as many as fit; with keepLineFeeds, line
// feeds stay. Returns the bytes written.
size_t EscapeControlsInto(const char* text, size_t length, bool utf8, bool keepLineFeeds, char* out,
                          size_t capacity);

// Wide text for a window (the wizard): each control character shown as its
// picture from Unicode's Control Pictures (ESC as U+241B, DEL as U+2421),
// a C1 control and a lone surrogate as U+FFFD; line feeds and carriage
// returns stay, as the program's messages break lines with them. Windows
// controls do not act on control characters, but a message that shows a
// name must show all of it.
std::wstring ShowControls(const std::wstring& text);
