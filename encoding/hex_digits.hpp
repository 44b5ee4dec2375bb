#pragma once

#include <string>
#include <string_view>

namespace torvelin::encoding {

// The hexadecimal digits, as the cards' papers, the port log and the error reports write them.
inline constexpr std::string_view hex_digits = "0123456789ABCDEF";
// As JSON writes the code of a control character in a string.
inline constexpr std::string_view lower_hex_digits = "0123456789abcdef";

// The last `count` hexadecimal digits of the value, in capitals, the most significant first.
inline std::string hex_text(unsigned value, int count) {
    std::string text(static_cast<std::size_t>(count), '0');
    for (int i = count; i-- > 0; value >>= 4)
        text[static_cast<std::size_t>(i)] = hex_digits[value & 0x0F];
    return text;
}

}  // namespace torvelin::encoding
