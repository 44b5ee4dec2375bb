// Whatever bytes a name holds, its visible form, in either kind of terminal, holds no byte that
// a terminal acts on, and reads back to the very name: two names never look the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "encoding/utf8.hpp"
#include "encoding/visible_text.hpp"

namespace {

using torvelin::encoding::TerminalBytes;

void require(bool holds) {
    if (!holds) std::abort();
}

unsigned hex_value(char digit) {
    require((digit >= '0' && digit <= '9') || (digit >= 'a' && digit <= 'f'));
    return digit <= '9' ? static_cast<unsigned>(digit - '0')
                        : static_cast<unsigned>(digit - 'a' + 10);
}

unsigned hex_number(std::string_view shown, std::size_t at, std::size_t digits) {
    require(at + digits <= shown.size());
    unsigned value = 0;
    for (std::size_t i = 0; i < digits; ++i) value = value * 16 + hex_value(shown[at + i]);
    return value;
}

// The name back from its visible form, every escape undone.
std::string read_back(std::string_view shown) {
    std::string name;
    for (std::size_t at = 0; at < shown.size(); ++at) {
        if (shown[at] != '\\') {
            name += shown[at];
            continue;
        }
        require(++at < shown.size());
        const std::string_view named = "\\\\a\ab\bt\tn\nv\vf\fr\r";
        if (const std::size_t found = named.find(shown[at]);
            found != std::string_view::npos && found % 2 == 0) {
            name += named[found + 1];
        } else if (shown[at] == 'x') {
            name += static_cast<char>(hex_number(shown, at + 1, 2));
            at += 2;
        } else {
            require(shown[at] == 'u');
            torvelin::encoding::utf8::append(name, hex_number(shown, at + 1, 4));
            at += 4;
        }
    }
    return name;
}

void check(std::string_view name, TerminalBytes bytes) {
    const std::string shown = torvelin::encoding::made_visible(name, bytes);
    for (const char c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        require(byte >= 0x20 && byte != 0x7F);
        if (bytes == TerminalBytes::single_byte) require(byte < 0x80 || byte >= 0xA0);
    }
    // For a UTF-8 terminal, the form is valid UTF-8 without a C1 control.
    for (std::size_t at = 0; bytes == TerminalBytes::utf8 && at < shown.size();) {
        const std::size_t length = torvelin::encoding::utf8::character_length(shown.substr(at));
        require(length > 0);
        const char32_t point = torvelin::encoding::utf8::decode(shown.substr(at, length)).front();
        require(point < 0x80 || point >= 0xA0);
        at += length;
    }
    require(read_back(shown) == name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    check(name, TerminalBytes::utf8);
    check(name, TerminalBytes::single_byte);
    return 0;
}
