#pragma once

#include <string>

namespace torvelin::app::decode_program {

// Two capital hexadecimal digits, as bytes are written on these cards ("03", "FF").
inline std::string hex_byte(unsigned byte) {
    static constexpr char digits[] = "0123456789ABCDEF";
    return {digits[(byte >> 4) & 0x0F], digits[byte & 0x0F]};
}

}  // namespace torvelin::app::decode_program
