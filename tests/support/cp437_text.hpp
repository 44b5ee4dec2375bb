#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "encoding/utf8.hpp"
#include "platform/terminal/cp437.hpp"

namespace torvelin::testing_support {

// Expected texts are written in tests as a reader sees them (UTF-8); this gives the code page 437
// bytes the program must produce, so that a wrong escape in the program's texts shows.
inline std::string cp437_bytes(std::string_view utf8) {
    std::string out;
    for (const char32_t code_point : encoding::utf8::decode(utf8)) {
        const auto byte = platform::unicode_to_cp437(code_point);
        EXPECT_TRUE(byte.has_value())
            << "no code page 437 byte for U+" << std::hex << static_cast<std::uint32_t>(code_point);
        out += static_cast<char>(byte.value_or('?'));
    }
    return out;
}

}  // namespace torvelin::testing_support
