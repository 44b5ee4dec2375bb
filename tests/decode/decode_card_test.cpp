// The decoder on whole card images: the published dump, a fresh card, each check word and each
// rule of a sound image broken on its own, and the kinds of card that are not decoded.
#include "decode/decode_card.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decode/card_layout.hpp"
#include "tests/support/card_images.hpp"

namespace torvelin::decode {
namespace {

using testing_support::card_from_hex;
using testing_support::flipped;
using testing_support::fresh_card;
using testing_support::published_card;
using testing_support::with_bits;

std::vector<int> wrong_words(const CardRecord& record) {
    std::vector<int> words;
    for (const CheckWord& word : record.contents->check_words)
        if (!word.correct()) words.push_back(word.word);
    return words;
}

const RawField& raw_field(const CardRecord& record, std::string_view name) {
    for (const RawField& raw : record.raw_fields)
        if (raw.field->name == name) return raw;
    throw std::out_of_range(std::string(name));
}

TEST(DecodeCard, PublishedDumpGivesItsPublishedValues) {
    const CardRecord record = decode_card(published_card);
    ASSERT_EQ(record.kind, CardKind::french_first_generation);
    EXPECT_EQ(record.family, 0x03u);
    const FirstGenerationContents& contents = *record.contents;
    const int stored[] = {18, 19, 19};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(contents.check_words[i].stored, stored[i]);
        EXPECT_EQ(contents.check_words[i].found, stored[i]);
    }
    EXPECT_EQ(contents.face_value.code, 0x06u);
    EXPECT_EQ(contents.face_value.units, 50);
    EXPECT_EQ(contents.units.ones, 60);
    EXPECT_EQ(contents.units.used, 50);
    EXPECT_EQ(contents.units.left, 0);
    EXPECT_EQ(contents.mark, 0xFFu);
    EXPECT_EQ(contents.used_up, true);
    EXPECT_TRUE(contents.failed_rules.empty());
    EXPECT_TRUE(record.consistent());
    // What is only likely is kept raw: the voltage and service nibbles.
    EXPECT_EQ(raw_field(record, "programming voltage").bits, "0001");
    EXPECT_EQ(raw_field(record, "service code").bits, "0000");
    EXPECT_EQ(raw_field(record, "byte 1").value, 0xCBu);
}

TEST(DecodeCard, FreshCardHasEveryUnitLeft) {
    const CardRecord record = decode_card(fresh_card);
    ASSERT_TRUE(record.contents);
    EXPECT_EQ(record.contents->face_value.units, 120);
    EXPECT_EQ(record.contents->units.used, 0);
    EXPECT_EQ(record.contents->units.left, 120);
    EXPECT_EQ(record.contents->used_up, false);
    EXPECT_TRUE(record.consistent());
}

// Any one bit of a word's counted bits or of its check bits breaks that word's check, and no
// other. Byte 2 is counted too, but a change there makes the card another kind (below).
TEST(DecodeCard, OneFlippedBitBreaksOnlyTheCheckWordCoveringIt) {
    for (const CheckWordLayout& layout : check_word_layouts) {
        std::vector<int> bits;
        for (int bit = layout.check_bits.first; bit <= layout.check_bits.last; ++bit)
            bits.push_back(bit);
        for (int bit = layout.counted_bits.first; bit <= layout.counted_bits.last; ++bit)
            if (!family_bits.holds(bit)) bits.push_back(bit);
        for (const int bit : bits) {
            SCOPED_TRACE("bit " + std::to_string(bit));
            const CardRecord record = decode_card(flipped(published_card, bit));
            ASSERT_TRUE(record.contents);
            EXPECT_EQ(wrong_words(record), std::vector<int>{layout.word});
            EXPECT_FALSE(record.consistent());
        }
    }
}

TEST(DecodeCard, EachRuleOfASoundImageFailsOnItsOwn) {
    const CardBits used_up_with_mark_gone = with_bits(published_card, 249, 256, false);
    struct Case {
        const char* what;
        CardBits bits;
        Rule rule;
    } const cases[] = {
        {"a 1 after the run", with_bits(fresh_card, 200, 200, true), Rule::units_not_one_run},
        {"nine test bits", with_bits(fresh_card, 106, 106, false), Rule::fewer_than_test_bits},
        {"51 units on a 50-unit card", with_bits(published_card, 157, 157, true),
         Rule::more_than_face_value},
        {"byte 32 is 0Fh", with_bits(fresh_card, 253, 256, true), Rule::mark_neither},
        {"used-up mark on a fresh card", with_bits(fresh_card, 249, 256, true),
         Rule::used_up_with_units_left},
        {"no unit left and no mark", used_up_with_mark_gone, Rule::no_units_left_not_marked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CardRecord record = decode_card(c.bits);
        ASSERT_TRUE(record.contents);
        EXPECT_TRUE(record.contents->check_words_correct());
        EXPECT_EQ(record.contents->failed_rules, std::vector<Rule>{c.rule});
        EXPECT_FALSE(record.consistent());
    }
}

TEST(DecodeCard, BrokenRunGivesWhereItBreaks) {
    const CardRecord record =
        decode_card(with_bits(with_bits(fresh_card, 150, 151, true), 103, 103, false));
    EXPECT_EQ(record.contents->units.gap, 103);
    EXPECT_EQ(record.contents->units.stray_one, 104);
    EXPECT_EQ(record.contents->units.used, std::nullopt);
    EXPECT_EQ(record.contents->units.left, std::nullopt);
}

// A face value only said to be 40 units is no fact: units used are still known, those left not,
// and the card is not called consistent.
TEST(DecodeCard, ValueCodeNotCertainLeavesUnitsLeftUnknown) {
    // Byte 12 06h -> 05h keeps the count of zeros, so word 3's check still holds.
    const CardBits bits = with_bits(with_bits(published_card, 95, 95, false), 96, 96, true);
    const CardRecord record = decode_card(bits);
    ASSERT_TRUE(record.contents);
    EXPECT_TRUE(record.contents->check_words_correct());
    EXPECT_EQ(record.contents->face_value.code, 0x05u);
    EXPECT_EQ(record.contents->face_value.units, std::nullopt);
    EXPECT_FALSE(record.contents->face_value.said.empty());
    EXPECT_EQ(record.contents->units.used, 50);
    EXPECT_EQ(record.contents->units.left, std::nullopt);
    EXPECT_TRUE(record.contents->failed_rules.empty());
    EXPECT_FALSE(record.consistent());
}

TEST(DecodeCard, OtherKindsAreNamedByTheByteThatTells) {
    struct Case {
        const char* hex_start;  // the first bytes; the rest of the published dump follows
        CardKind kind;
    } const cases[] = {
        {"CB83", CardKind::other_country},
        // The first 256 bits of a 512-bit French card of the second generation.
        {"8140", CardKind::french_second_generation},
        {"CB05", CardKind::family_not_certain},
        {"CB02", CardKind::unknown},
        {"8103", CardKind::french_first_generation},
    };
    const std::string rest(testing_support::published_dump_hex.substr(4));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex_start);
        const CardRecord record = decode_card(card_from_hex(c.hex_start + rest));
        EXPECT_EQ(record.kind, c.kind);
        EXPECT_EQ(record.contents.has_value(), c.kind == CardKind::french_first_generation);
        EXPECT_EQ(record.raw_fields.empty(), c.kind != CardKind::french_first_generation);
        EXPECT_FALSE(record.consistent() && c.kind != CardKind::french_first_generation);
    }
}

TEST(CardLayout, EveryBitBelongsToExactlyOneField) {
    for (int bit = 1; bit <= card_bit_count; ++bit) {
        int holders = 0;
        for (const LayoutField& field : layout_fields()) holders += field.holds(bit) ? 1 : 0;
        EXPECT_EQ(holders, 1) << "bit " << bit;
    }
    EXPECT_EQ(field_of_bit(12).name, "family");
    EXPECT_EQ(field_of_bit(106).name, "test bits");
    EXPECT_EQ(field_of_bit(107).name, "units");
    EXPECT_EQ(check_word_counting(12), 1);
    EXPECT_EQ(check_word_counting(34), 0);
    EXPECT_EQ(check_word_counting(96), 3);
}

}  // namespace
}  // namespace torvelin::decode
