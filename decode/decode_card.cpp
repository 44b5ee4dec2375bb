#include "decode/decode_card.hpp"

#include <algorithm>

namespace torvelin::decode {

namespace {

struct ValueCode {
    unsigned code;
    int units;
    bool certain;
};
constexpr std::array<ValueCode, 3> value_codes{{
    {0x05, 40, false},
    {0x06, 50, true},
    {0x13, 120, true},
}};

FaceValue face_value_of(unsigned code) {
    for (const ValueCode& known : value_codes) {
        if (known.code != code) continue;
        if (known.certain) return {code, known.units, {}};
        return {code, std::nullopt, "said to be 40 units"};
    }
    return {code, std::nullopt, {}};
}

CardKind kind_of(const CardBits& bits, unsigned family) {
    if (family == french_family) return CardKind::french_first_generation;
    if (family == 0x83) return CardKind::other_country;
    if (card_byte(bits, 1) == 0x81 && family == 0x40) return CardKind::french_second_generation;
    if (family >= 0x04 && family <= 0x07) return CardKind::family_not_certain;
    return CardKind::unknown;
}

UnitsArea units_of(const CardBits& bits, const FaceValue& face) {
    UnitsArea units{ones_in(bits, units_bits), {}, {}, {}, {}};
    for (int bit = units_bits.first; bit <= units_bits.last; ++bit) {
        if (!card_bit(bits, bit)) {
            if (!units.gap) units.gap = bit;
        } else if (units.gap) {
            units.stray_one = bit;
            break;
        }
    }
    if (!units.stray_one && units.ones >= test_bit_count) {
        units.used = units.ones - test_bit_count;
        if (face.units && *units.used <= *face.units) units.left = *face.units - *units.used;
    }
    if (!units.stray_one) units.gap.reset();
    return units;
}

FirstGenerationContents first_generation_contents(const CardBits& bits) {
    FirstGenerationContents contents{};
    for (std::size_t i = 0; i < check_word_layouts.size(); ++i) {
        const CheckWordLayout& layout = check_word_layouts[i];
        contents.check_words[i] = {layout.word, layout.check_bits, layout.counted_bits,
                                   static_cast<int>(range_value(bits, layout.check_bits)),
                                   zeros_in(bits, layout.counted_bits)};
    }
    contents.face_value = face_value_of(range_value(bits, value_code_bits));
    contents.units = units_of(bits, contents.face_value);
    contents.mark = range_value(bits, used_up_mark_bits);
    if (contents.mark == mark_used_up) contents.used_up = true;
    if (contents.mark == mark_units_left) contents.used_up = false;

    const UnitsArea& units = contents.units;
    std::vector<Rule>& failed = contents.failed_rules;
    if (units.stray_one) failed.push_back(Rule::units_not_one_run);
    if (units.ones < test_bit_count) failed.push_back(Rule::fewer_than_test_bits);
    if (contents.face_value.units && units.ones > test_bit_count + *contents.face_value.units)
        failed.push_back(Rule::more_than_face_value);
    if (!contents.used_up) failed.push_back(Rule::mark_neither);
    if (contents.used_up == true && units.left > 0) failed.push_back(Rule::used_up_with_units_left);
    // The mark is set once the card is used up, so a card with nothing left must carry it.
    if (contents.used_up == false && units.left == 0)
        failed.push_back(Rule::no_units_left_not_marked);
    return contents;
}

}  // namespace

bool FirstGenerationContents::check_words_correct() const {
    return std::all_of(check_words.begin(), check_words.end(),
                       [](const CheckWord& word) { return word.correct(); });
}

bool CardRecord::consistent() const {
    return contents && contents->check_words_correct() && contents->failed_rules.empty() &&
           contents->face_value.units;
}

CardRecord decode_card(const CardBits& bits) {
    const unsigned family = card_byte(bits, 2);
    CardRecord record{bits, family, kind_of(bits, family), std::nullopt, {}};
    if (record.kind != CardKind::french_first_generation) return record;
    record.contents = first_generation_contents(bits);
    for (const LayoutField& field : uncertain_fields()) {
        std::string text = range_text(bits, field.bits);
        if (field.more_bits.size() > 0) text += range_text(bits, field.more_bits);
        unsigned value = 0;
        for (const char c : text) value = (value << 1) | (c == '1' ? 1u : 0u);
        record.raw_fields.push_back({&field, text, value});
    }
    return record;
}

}  // namespace torvelin::decode
