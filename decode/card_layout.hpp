#pragma once

#include <array>
#include <span>
#include <string_view>

#include "decode/card_bits.hpp"

namespace torvelin::decode {

// Where a French first-generation card keeps what it holds. What is only said of a part, and
// not known for certain, is marked so: it is shown raw, never as a meaning.

// Each of the first three 32-bit words begins with a check byte whose bits 2-6 store how many of
// the word's last 24 bits are 0.
struct CheckWordLayout {
    int word;
    BitRange check_bits;
    BitRange counted_bits;
};
inline constexpr std::array<CheckWordLayout, 3> check_word_layouts{{
    {1, {2, 6}, {9, 32}},
    {2, {34, 38}, {41, 64}},
    {3, {66, 70}, {73, 96}},
}};

inline constexpr BitRange family_bits{9, 16};
inline constexpr unsigned french_family = 0x03;
inline constexpr BitRange value_code_bits{89, 96};
// Each unit used sets the next bit of this area; the first ten are set at the factory.
inline constexpr BitRange units_bits{97, 248};
inline constexpr int test_bit_count = 10;
inline constexpr BitRange used_up_mark_bits{249, 256};
inline constexpr unsigned mark_units_left = 0x00;
inline constexpr unsigned mark_used_up = 0xFF;

struct LayoutField {
    std::string_view name;
    BitRange bits;
    BitRange more_bits;  // a second range of the same field, or an empty one
    bool certain;
    std::string_view said;  // what is said of a field that is not certain

    bool holds(int bit) const { return bits.holds(bit) || more_bits.holds(bit); }
};

inline constexpr BitRange no_bits{0, -1};

// Every bit of the card belongs to exactly one of these fields.
std::span<const LayoutField> layout_fields();
const LayoutField& field_of_bit(int bit);

// The check word whose count covers the bit, if one does (0 when none).
int check_word_counting(int bit);

// Fields shown raw beside the decoded facts: those of the layout that are not certain, and byte 1,
// which one old description reads otherwise.
std::span<const LayoutField> uncertain_fields();

}  // namespace torvelin::decode
