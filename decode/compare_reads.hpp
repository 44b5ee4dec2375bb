#pragma once

#include <vector>

#include "decode/card_bits.hpp"
#include "decode/card_layout.hpp"

namespace torvelin::decode {

// A bit that two reads of one card give differently.
struct BitDifference {
    int bit;
    DumpPlace place;
    bool first_read;  // the bit in the first read; the second holds the other value
    // The field it falls in if the card is a French first-generation card, and the check word
    // whose count it enters (0 when none).
    const LayoutField* field;
    int counted_by_word;
};

// Every bit, in reading order, where the two reads differ.
std::vector<BitDifference> compare_reads(const CardBits& first, const CardBits& second);

}  // namespace torvelin::decode
