#include "app/decode_program/json_text.hpp"

#include "encoding/hex_digits.hpp"
#include "encoding/utf8.hpp"

namespace torvelin::app::decode_program {

std::string json_string(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t length = encoding::utf8::character_length(text.substr(i));
            if (length == 0) {
                out += "\\ufffd";
                ++i;
            } else {
                out += text.substr(i, length);
                i += length;
            }
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\u00";
            out += encoding::lower_hex_digits[c >> 4];
            out += encoding::lower_hex_digits[c & 0x0F];
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    out += '"';
    return out;
}

}  // namespace torvelin::app::decode_program
