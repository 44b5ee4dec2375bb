/*
 * Writes a Json value as compact text, with no blanks or line ends between its parts. json_text
 * starts with an empty string and write_json appends to it, calling itself for the items of arrays
 * and objects. Strings and object keys both go through json_string, which escapes them and
 * replaces bytes that are not valid UTF-8, so file names in any encoding can be written.
 */
#include "app/decode_program/json_text.hpp"

#include "encoding/hex_digits.hpp"
#include "encoding/utf8.hpp"

namespace torvelin::app::decode_program {

std::string json_string(std::string_view text) {
    std::string out = "\"";
    // The step is left to the body, since a character may take several bytes.
    for (std::size_t i = 0; i < text.size();) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the comparisons
        // below.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t length = encoding::utf8::character_length(text.substr(i));
            // A length of 0 means that no valid character starts here. One byte is replaced by the
            // escape for U+FFFD and reading resumes at the next byte, so the valid text that
            // follows is kept.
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

namespace {

void write_json(std::string& out, const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            out += "null";
            return;
        case Json::value_t::boolean:
            out += value.get<bool>() ? "true" : "false";
            return;
        // Signed and unsigned numbers are read through their own types, so large values of either
        // keep their full range.
        case Json::value_t::number_integer:
            out += std::to_string(value.get<std::int64_t>());
            return;
        case Json::value_t::number_unsigned:
            out += std::to_string(value.get<std::uint64_t>());
            return;
        case Json::value_t::string:
            out += json_string(value.get_ref<const std::string&>());
            return;
        case Json::value_t::array: {
            out += '[';
            bool first = true;
            for (const Json& item : value) {
                // The comma goes before each item but the first, so there is none at the end and
                // an empty array gives "[]".
                if (!first) out += ',';
                write_json(out, item);
                first = false;
            }
            out += ']';
            return;
        }
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            // Keys are written in the order in which the Json type yields them; no sorting is done
            // here.
            for (const auto& [key, item] : value.items()) {
                if (!first) out += ',';
                out += json_string(key);
                out += ':';
                write_json(out, item);
                first = false;
            }
            out += '}';
            return;
        }
        // These kinds leave the switch and reach the throw. The text built so far is local to
        // json_text and is lost with it, so no caller gets half an object.
        case Json::value_t::number_float:
        case Json::value_t::binary:
        case Json::value_t::discarded:
            break;
    }
    // The decoder's figures are whole numbers; nothing else is ever put in.
    throw std::logic_error("a JSON value the decoder does not write");
}

}  // namespace

std::string json_text(const Json& value) {
    std::string out;
    write_json(out, value);
    return out;
}

}  // namespace torvelin::app::decode_program
