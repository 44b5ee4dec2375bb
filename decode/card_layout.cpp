#include "decode/card_layout.hpp"

#include <algorithm>

namespace torvelin::decode {

namespace {

constexpr std::string_view fixed_bits_said = "said to be 1 and 11, as in the dump seen";
constexpr std::string_view serial_said =
    "said to be serial number digits, one decimal digit per 4 bits; where the number starts and "
    "how it is printed on the card are not known";
constexpr std::string_view authentication_said = "said to be an authentication byte";

constexpr LayoutField fixed_bits_1{
    "fixed bits of check byte 1", {1, 1}, {7, 8}, false, fixed_bits_said};
constexpr LayoutField fixed_bits_2{
    "fixed bits of check byte 2", {33, 33}, {39, 40}, false, fixed_bits_said};
constexpr LayoutField fixed_bits_3{
    "fixed bits of check byte 3", {65, 65}, {71, 72}, false, fixed_bits_said};
constexpr LayoutField serial_1{"serial number digits", {17, 32}, no_bits, false, serial_said};
constexpr LayoutField serial_2{"serial number digits", {41, 56}, no_bits, false, serial_said};
constexpr LayoutField authentication_1{
    "authentication byte", {57, 64}, no_bits, false, authentication_said};
constexpr LayoutField authentication_2{
    "authentication byte", {73, 80}, no_bits, false, authentication_said};
constexpr LayoutField voltage{
    "programming voltage", {81, 84}, no_bits, false, "said to be 0 = 25 V, 1 = 21 V"};
constexpr LayoutField service{
    "service code", {85, 88}, no_bits, false, "said to be 0 = ordinary card"};
constexpr LayoutField byte_1{
    "byte 1",
    {1, 8},
    no_bits,
    false,
    "said by one old description to be the chip maker's code, which conflicts with the check "
    "bits 2-6"};

constexpr LayoutField certain(std::string_view name, BitRange bits) {
    return {name, bits, no_bits, true, {}};
}

constexpr std::array<LayoutField, 17> partition{{
    fixed_bits_1,
    certain("check bits of word 1", check_word_layouts[0].check_bits),
    certain("family", family_bits),
    serial_1,
    fixed_bits_2,
    certain("check bits of word 2", check_word_layouts[1].check_bits),
    serial_2,
    authentication_1,
    fixed_bits_3,
    certain("check bits of word 3", check_word_layouts[2].check_bits),
    authentication_2,
    voltage,
    service,
    certain("value code", value_code_bits),
    certain("test bits", {units_bits.first, units_bits.first + test_bit_count - 1}),
    certain("units", {units_bits.first + test_bit_count, units_bits.last}),
    certain("used-up mark", used_up_mark_bits),
}};

constexpr std::array<LayoutField, 10> uncertain{{
    byte_1,
    fixed_bits_1,
    fixed_bits_2,
    fixed_bits_3,
    serial_1,
    serial_2,
    authentication_1,
    authentication_2,
    voltage,
    service,
}};

}  // namespace

std::span<const LayoutField> layout_fields() {
    return partition;
}

const LayoutField& field_of_bit(int bit) {
    return *std::find_if(partition.begin(), partition.end(),
                         [bit](const LayoutField& field) { return field.holds(bit); });
}

int check_word_counting(int bit) {
    for (const CheckWordLayout& layout : check_word_layouts)
        if (layout.counted_bits.holds(bit)) return layout.word;
    return 0;
}

std::span<const LayoutField> uncertain_fields() {
    return uncertain;
}

}  // namespace torvelin::decode
