#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/terminal/cp437.hpp"

namespace torvelin::testing_support {

// Expected texts are written in tests as a reader sees them (UTF-8); this gives the code page 437
// bytes the program must produce, so that a wrong escape in the program's texts shows.
inline std::string cp437_bytes(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t code_point = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (int k = 1; k < length; ++k) {
            code_point = (code_point << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        i += static_cast<std::size_t>(length);
        const auto byte = platform::unicode_to_cp437(code_point);
        EXPECT_TRUE(byte.has_value())
            << "no code page 437 byte for U+" << std::hex << static_cast<std::uint32_t>(code_point);
        out += static_cast<char>(byte.value_or('?'));
    }
    return out;
}

}  // namespace torvelin::testing_support
