#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decode/card_bits.hpp"
#include "decode/card_layout.hpp"

namespace torvelin::decode {

struct CheckWord {
    int word;
    BitRange check_bits;
    BitRange counted_bits;
    int stored;  // the count the check bits hold, 0 to 31
    int found;   // the 0 bits among the counted bits, 0 to 24

    bool correct() const { return stored == found; }
};

struct FaceValue {
    unsigned code;             // byte 12
    std::optional<int> units;  // only for a code whose value is certain
    std::string_view said;     // what is said of a code whose value is not certain
};

struct UnitsArea {
    int ones;  // in bits 97-248, 0 to 152
    // Where the run of 1s from bit 97 is broken: its first 0, and the first 1 after it.
    std::optional<int> gap;
    std::optional<int> stray_one;
    // Only when the area is one run holding at least the test bits (used, 0 to 142), and the
    // face value is known and not exceeded (left, 0 to the face value).
    std::optional<int> used;
    std::optional<int> left;
};

// The rules that a sound image of a French first-generation card keeps.
enum class Rule {
    units_not_one_run,         // a 1 after a 0 in bits 97-248
    fewer_than_test_bits,      // fewer than the 10 test bits set
    more_than_face_value,      // more units used than the face value holds
    mark_neither,              // byte 32 neither 00h nor FFh
    used_up_with_units_left,   // byte 32 FFh while units are left
    no_units_left_not_marked,  // byte 32 00h while no unit is left
};

struct FirstGenerationContents {
    std::array<CheckWord, 3> check_words;
    FaceValue face_value;
    UnitsArea units;
    unsigned mark;                // byte 32
    std::optional<bool> used_up;  // from the mark, when it is 00h or FFh
    std::vector<Rule> failed_rules;

    bool check_words_correct() const;
};

// A field that is not known for certain, as the card holds it.
struct RawField {
    const LayoutField* field;
    std::string bits;  // the field's bits in reading order, its ranges one after the other
    unsigned value;    // those bits as a number, the first the most significant
};

// What byte 2 (and for one kind byte 1 too) tells of the card.
enum class CardKind {
    french_first_generation,   // 03h
    other_country,             // 83h: a 256-bit card of another country, laid out otherwise
    french_second_generation,  // 81h 40h: the first bits of a longer card
    family_not_certain,        // 04h-07h, said to be family codes too
    unknown,
};

struct CardRecord {
    CardBits bits;
    unsigned family;  // byte 2
    CardKind kind;
    // Only for a French first-generation card.
    std::optional<FirstGenerationContents> contents;
    std::vector<RawField> raw_fields;

    bool french_first_generation() const { return contents.has_value(); }
    // A French first-generation card whose check words are right, whose every rule holds, and
    // whose face value is known, so that every rule could be checked.
    bool consistent() const;
};

}  // namespace torvelin::decode
