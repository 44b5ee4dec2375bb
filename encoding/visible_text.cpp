#include "encoding/visible_text.hpp"

#include <cctype>
#include <cstdint>

#include "encoding/hex_digits.hpp"
#include "encoding/utf8.hpp"

namespace torvelin::encoding {

namespace {

void append_hex(std::string& out, std::uint32_t value, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += lower_hex_digits[(value >> shift) & 0xF];
}

// Characters that a terminal does not draw but acts on: the C1 controls, and those that change
// the direction of what follows, so that a name could show other characters than it holds.
bool acted_on(char32_t c) {
    return (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

char named_escape(unsigned char c) {
    switch (c) {
        case '\a':
            return 'a';
        case '\b':
            return 'b';
        case '\t':
            return 't';
        case '\n':
            return 'n';
        case '\v':
            return 'v';
        case '\f':
            return 'f';
        case '\r':
            return 'r';
        default:
            return 0;
    }
}

// The length of the character at the start of the text as the terminal takes it, or 0 for a
// byte that is no character of its set: in a set of one byte a character, those are the C1
// controls' bytes, 80h-9Fh.
std::size_t character_length(std::string_view text, TerminalBytes bytes) {
    if (bytes == TerminalBytes::utf8) return utf8::character_length(text);
    const auto c = static_cast<unsigned char>(text[0]);
    return c >= 0x80 && c < 0xA0 ? 0 : 1;
}

}  // namespace

TerminalBytes terminal_bytes_of(std::string_view codeset) {
    std::string name;
    for (const char c : codeset) {
        if (c != '-' && c != '_')
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name.empty() || name == "UTF8" || name == "ANSIX3.41968" || name == "ASCII"
               ? TerminalBytes::utf8
               : TerminalBytes::single_byte;
}

std::string made_visible(std::string_view text, TerminalBytes bytes) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        const std::size_t length = character_length(text.substr(at), bytes);
        const char32_t point = length > 1 ? utf8::decode(text.substr(at, length)).front() : c;
        if (c == '\\') {
            out += "\\\\";
        } else if (const char name = named_escape(c); name != 0) {
            out += '\\';
            out += name;
        } else if (length == 0 || c < 0x20 || c == 0x7F) {
            out += "\\x";
            append_hex(out, c, 2);
        } else if (acted_on(point)) {
            out += "\\u";
            append_hex(out, point, 4);
        } else {
            out += text.substr(at, length);
        }
        at += length == 0 ? 1 : length;
    }
    return out;
}

}  // namespace torvelin::encoding
