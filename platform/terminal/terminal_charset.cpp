/*
 * Settles which character set the terminal shows, then builds the tables that carry text between
 * that set and the program. The name from terminal_charset() is what glyphs_in() takes for output
 * and high_half_of() for typed bytes. UTF-8 is recognised by name and needs no iconv; for other
 * sets each table opens its own converter and closes it before returning, so no state is kept
 * between calls.
 */
#include "platform/terminal/terminal_charset.hpp"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <string_view>

#include "encoding/utf8.hpp"
#include "platform/terminal/cp437.hpp"

namespace torvelin::platform {
namespace {

// Matches anywhere in the name and in any case, so both a locale such as "de_DE.UTF-8" and a bare
// codeset such as "utf8" count.
bool names_utf8(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

// What iconv_open answers when it cannot convert.
iconv_t no_converter() {
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return reinterpret_cast<iconv_t>(-1);
}

}  // namespace

std::string terminal_charset(const std::function<const char*(const char*)>& variable) {
    const char* locale_name = "C";
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = variable(name);
        // An empty variable counts as unset. The first one with a value decides alone: LC_ALL=C
        // hides LANG=en_US.UTF-8.
        if (value == nullptr || *value == '\0') continue;
        // Decided from the name, so it holds even where that locale is not installed.
        if (names_utf8(value)) return "UTF-8";
        locale_name = value;
        break;
    }
    // The program's own locale stays "C" (its numbers and texts do not follow the user's); the
    // user's is looked at for its codeset only. A locale that is not installed is ASCII's.
    std::string codeset = "ANSI_X3.4-1968";
    if (const locale_t user = newlocale(LC_CTYPE_MASK, locale_name, nullptr)) {
        // Copied into the string before freelocale(), since the text belongs to the locale.
        codeset = nl_langinfo_l(CODESET, user);
        freelocale(user);
    }
    return names_utf8(codeset) ? "UTF-8" : codeset;
}

std::array<std::string, 256> glyphs_in(const std::string& charset) {
    std::array<std::string, 256> glyphs;
    const bool utf8 = names_utf8(charset);
    const iconv_t converter = utf8 ? no_converter() : iconv_open(charset.c_str(), "UTF-8");
    const bool converts = converter != no_converter();
    for (int byte = 0; byte < 256; ++byte) {
        std::string encoded;
        encoding::utf8::append(encoded, cp437_to_unicode(static_cast<std::uint8_t>(byte)));
        std::string& glyph = glyphs[static_cast<std::size_t>(byte)];
        if (utf8) {
            glyph = encoded;
            continue;
        }
        glyph = "?";
        if (!converts) {
            if (encoded.size() == 1) glyph = encoded;  // ASCII shows as itself anywhere
            continue;
        }
        // Back to the initial shift state, so that one glyph's conversion cannot affect the next.
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        char out[8];
        char* in_at = encoded.data();
        std::size_t in_left = encoded.size();
        char* out_at = out;
        std::size_t out_left = sizeof out;
        // Taken only when the whole character became exactly one byte: é (C3h A9h) gives E9h in
        // ISO-8859-1. Anything else keeps the '?'.
        if (iconv(converter, &in_at, &in_left, &out_at, &out_left) !=
                static_cast<std::size_t>(-1) &&
            in_left == 0 && out_at - out == 1) {
            glyph.assign(out, 1);
        }
    }
    if (converts) iconv_close(converter);
    return glyphs;
}

std::array<char32_t, 128> high_half_of(const std::string& charset) {
    std::array<char32_t, 128> characters{};
    if (names_utf8(charset)) return characters;
    const iconv_t converter = iconv_open("UTF-8", charset.c_str());
    if (converter == no_converter()) return characters;
    for (int byte = 0x80; byte < 0x100; ++byte) {
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        char in[1] = {static_cast<char>(byte)};
        char out[8];
        char* in_at = in;
        std::size_t in_left = 1;
        char* out_at = out;
        std::size_t out_left = sizeof out;
        // A byte that is invalid, or only starts a longer sequence, fails here and keeps its 0.
        if (iconv(converter, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1))
            continue;
        encoding::utf8::Decoder decoder;
        for (const char* p = out; p < out_at; ++p) {
            // In ISO-8859-1, byte E9h stores U+00E9 at index 105 (E9h - 80h).
            if (decoder.push(static_cast<std::uint8_t>(*p)) ==
                encoding::utf8::Decoder::Step::character)
                characters[static_cast<std::size_t>(byte - 0x80)] = decoder.character();
        }
    }
    iconv_close(converter);
    return characters;
}

}  // namespace torvelin::platform
