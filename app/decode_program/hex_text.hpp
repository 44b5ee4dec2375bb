#pragma once

#include <string>

#include "encoding/hex_digits.hpp"

namespace torvelin::app::decode_program {

// Two capital hexadecimal digits, as bytes are written on these cards ("03", "FF").
inline std::string hex_byte(unsigned byte) {
    return encoding::hex_text(byte, 2);
}

}  // namespace torvelin::app::decode_program
