#pragma once

#include <array>
#include <functional>
#include <string>

namespace torvelin::platform {

// The character set the terminal shows text in, as terminal programs decide it: UTF-8 when the
// first of LC_ALL, LC_CTYPE and LANG that is set names UTF-8; else the codeset of the user's
// locale (nl_langinfo), which is ASCII for the C locale or one not installed. `variable` looks an
// environment variable up (nullptr: not set).
std::string terminal_charset(const std::function<const char*(const char*)>& variable);

// The bytes that show each code page 437 byte's glyph in `charset`, one cell each; a glyph the set
// has no form for shows as '?'.
std::array<std::string, 256> glyphs_in(const std::string& charset);

// The characters that the bytes 80h to FFh stand for when the terminal sends text in `charset`,
// a set of one byte per character; 0 where a byte is none (or the set is UTF-8, or one of several
// bytes per character, or unknown here).
std::array<char32_t, 128> high_half_of(const std::string& charset);

}  // namespace torvelin::platform
