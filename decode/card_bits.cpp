#include "decode/card_bits.hpp"

namespace torvelin::decode {

unsigned range_value(const CardBits& bits, BitRange range) {
    unsigned value = 0;
    for (int bit = range.first; bit <= range.last; ++bit)
        value = (value << 1) | (card_bit(bits, bit) ? 1u : 0u);
    return value;
}

std::string range_text(const CardBits& bits, BitRange range) {
    std::string text;
    for (int bit = range.first; bit <= range.last; ++bit) text += card_bit(bits, bit) ? '1' : '0';
    return text;
}

int ones_in(const CardBits& bits, BitRange range) {
    int ones = 0;
    for (int bit = range.first; bit <= range.last; ++bit) ones += card_bit(bits, bit) ? 1 : 0;
    return ones;
}

int zeros_in(const CardBits& bits, BitRange range) {
    return range.size() - ones_in(bits, range);
}

DumpPlace dump_place(int bit) {
    const int index = bit - 1;
    return {index / 32 + 1, index % 32 / 4 + 1, index % 4 + 1};
}

}  // namespace torvelin::decode
