#include "decode/compare_reads.hpp"

namespace torvelin::decode {

std::vector<BitDifference> compare_reads(const CardBits& first, const CardBits& second) {
    std::vector<BitDifference> differences;
    for (int bit = 1; bit <= card_bit_count; ++bit) {
        if (card_bit(first, bit) == card_bit(second, bit)) continue;
        differences.push_back({bit, dump_place(bit), card_bit(first, bit), &field_of_bit(bit),
                               check_word_counting(bit)});
    }
    return differences;
}

}  // namespace torvelin::decode
