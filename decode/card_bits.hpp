#pragma once

#include <bitset>
#include <string>

namespace torvelin::decode {

// The 256 bits of a card image in reading order: index 0 is bit 1, the first bit after a reset.
using CardBits = std::bitset<256>;

inline constexpr int card_bit_count = 256;
inline constexpr int card_byte_count = card_bit_count / 8;

// Bits first to last, numbered from 1 in reading order as a dump shows them.
struct BitRange {
    int first;
    int last;

    int size() const { return last - first + 1; }
    bool holds(int bit) const { return bit >= first && bit <= last; }
    friend bool operator==(const BitRange&, const BitRange&) = default;
};

// Bit N of the card, numbered from 1.
inline bool card_bit(const CardBits& bits, int bit) {
    return bits[static_cast<std::size_t>(bit - 1)];
}

// The bits of the range read as a number, its first bit the most significant.
unsigned range_value(const CardBits& bits, BitRange range);

// The bits of the range as '0' and '1', in reading order.
std::string range_text(const CardBits& bits, BitRange range);

int zeros_in(const CardBits& bits, BitRange range);
int ones_in(const CardBits& bits, BitRange range);

// Byte N of the card (1 to 32): bits 8N-7 to 8N.
inline BitRange byte_bits(int byte) {
    return {8 * byte - 7, 8 * byte};
}
inline unsigned card_byte(const CardBits& bits, int byte) {
    return range_value(bits, byte_bits(byte));
}

// Where a bit stands in a dump of eight lines of eight groups of four bits, each from 1.
struct DumpPlace {
    int line;
    int group;
    int position;
};
DumpPlace dump_place(int bit);

}  // namespace torvelin::decode
