#pragma once

// Card images for the tests: written as the 32 bytes in hexadecimal, changed bit by bit (bits
// numbered from 1 in reading order), shown in reading order and saved as a ".CAR" dump.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "decode/card_bits.hpp"

namespace torvelin::testing_support {

// 64 hexadecimal digits, blanks ignored, the first the most significant bits of byte 1.
inline decode::CardBits card_from_hex(std::string_view hex) {
    decode::CardBits bits;
    std::size_t bit = 0;
    for (const char c : hex) {
        if (c == ' ') continue;
        const int value = std::stoi(std::string(1, c), nullptr, 16);
        for (int b = 3; b >= 0; --b) bits[bit++] = (value >> b) & 1;
    }
    if (bit != 256) throw std::invalid_argument("a card is 64 hexadecimal digits");
    return bits;
}

inline decode::CardBits with_bits(decode::CardBits bits, int first, int last, bool value) {
    for (int bit = first; bit <= last; ++bit) bits[static_cast<std::size_t>(bit - 1)] = value;
    return bits;
}

inline decode::CardBits flipped(decode::CardBits bits, int bit) {
    bits.flip(static_cast<std::size_t>(bit - 1));
    return bits;
}

// The image as the dialogue saves it: eight lines of eight groups of four "0 " or "1 " tokens,
// each group followed by a blank, each line by CR LF.
inline std::string car_text(const decode::CardBits& bits) {
    std::string text;
    for (std::size_t bit = 0; bit < 256; ++bit) {
        text += bits[bit] ? "1 " : "0 ";
        if (bit % 4 == 3) text += ' ';
        if (bit % 32 == 31) text += "\r\n";
    }
    return text;
}

// The bits as the card link reads them, one character each: bit 1 first.
inline std::string read_order(const decode::CardBits& bits) {
    std::string text;
    for (std::size_t i = 0; i < bits.size(); ++i) text += bits[i] ? '1' : '0';
    return text;
}

// The dump published of a 50-unit card, fully used.
inline constexpr std::string_view published_dump_hex =
    "CB039404 CF241018 CF811006 FFFFFFFF FFFFFFF0 00000000 00000000 000000FF";
// A fresh 120-unit card built by the rules: check words computed, 10 test bits, byte 32 00h.
inline constexpr std::string_view fresh_card_hex =
    "C7031234 B356783C C35A1013 FFC00000 00000000 00000000 00000000 00000000";
inline const decode::CardBits published_card = card_from_hex(published_dump_hex);
inline const decode::CardBits fresh_card = card_from_hex(fresh_card_hex);

inline std::filesystem::path sample_file(const std::string& name) {
    return std::filesystem::path(TORVELIN_SOURCE_DIR) / "samples" / name;
}

}  // namespace torvelin::testing_support
