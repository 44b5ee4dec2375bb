#include "app/decode_program/wording.hpp"

#include "app/decode_program/hex_text.hpp"

namespace torvelin::app::decode_program {

using decode::CardKind;
using decode::CardRecord;
using decode::CheckWord;
using decode::FirstGenerationContents;
using decode::Rule;
using decode::UnitsArea;

namespace {

std::string count_of(int count, const char* thing) {
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

}  // namespace

std::string_view kind_name(CardKind kind) {
    switch (kind) {
        case CardKind::french_first_generation:
            return "french-first-generation";
        case CardKind::other_country:
            return "other-country";
        case CardKind::french_second_generation:
            return "french-second-generation";
        case CardKind::family_not_certain:
            return "family-not-certain";
        case CardKind::unknown:
            return "unknown";
    }
    return {};
}

std::string kind_text(const CardRecord& record) {
    const std::string family = hex_byte(record.family) + "h";
    switch (record.kind) {
        case CardKind::french_first_generation:
            return "French first-generation card (family " + family + ")";
        case CardKind::other_country:
            return "not a French first-generation card: byte 2 is 83h (256-bit cards of other "
                   "countries use 83h, with another layout)";
        case CardKind::french_second_generation:
            return "not a French first-generation card: byte 2 is 40h (the image of a French "
                   "second-generation card begins 81h 40h)";
        case CardKind::family_not_certain:
            return "not known as a French first-generation card: byte 2 is " + family +
                   " (03h-07h are said to be family codes, but only 03h is certain)";
        case CardKind::unknown:
            return "not a French first-generation card: byte 2 is " + family;
    }
    return {};
}

std::string kind_label(const CardRecord& record) {
    switch (record.kind) {
        case CardKind::french_first_generation:
            return "French first generation";
        case CardKind::other_country:
            return "other country (83h)";
        case CardKind::french_second_generation:
            return "French second generation";
        case CardKind::family_not_certain:
            return "family " + hex_byte(record.family) + "h, not certain";
        case CardKind::unknown:
            return "unknown (byte 2 " + hex_byte(record.family) + "h)";
    }
    return {};
}

std::string_view rule_name(Rule rule) {
    switch (rule) {
        case Rule::units_not_one_run:
            return "units-not-one-run";
        case Rule::fewer_than_test_bits:
            return "fewer-than-test-bits";
        case Rule::more_than_face_value:
            return "more-than-face-value";
        case Rule::mark_neither:
            return "mark-neither-00h-nor-ffh";
        case Rule::used_up_with_units_left:
            return "used-up-with-units-left";
        case Rule::no_units_left_not_marked:
            return "no-units-left-not-marked";
    }
    return {};
}

std::string_view rule_label(Rule rule) {
    switch (rule) {
        case Rule::units_not_one_run:
            return "units not one run";
        case Rule::fewer_than_test_bits:
            return "fewer than 10 test bits";
        case Rule::more_than_face_value:
            return "more units than face value";
        case Rule::mark_neither:
            return "byte 32 neither 00h nor FFh";
        case Rule::used_up_with_units_left:
            return "used up with units left";
        case Rule::no_units_left_not_marked:
            return "no units left, not marked";
    }
    return {};
}

std::string checks_summary(const CardRecord& record) {
    if (!record.contents) return "not checked";
    if (record.consistent()) return "ok";
    std::string summary;
    const auto add = [&summary](std::string_view words) {
        if (!summary.empty()) summary += ", ";
        summary += words;
    };
    for (const CheckWord& word : record.contents->check_words)
        if (!word.correct()) add("check word " + std::to_string(word.word) + " wrong");
    for (const Rule rule : record.contents->failed_rules) add(rule_label(rule));
    if (!record.contents->face_value.units) add("face value not known");
    return summary;
}

std::string rule_explanation(const FirstGenerationContents& contents, Rule rule) {
    const UnitsArea& units = contents.units;
    switch (rule) {
        case Rule::units_not_one_run:
            return "the 1s of bits 97-248 are not one unbroken run from bit 97: bit " +
                   std::to_string(units.stray_one.value_or(0)) + " is 1 after bit " +
                   std::to_string(units.gap.value_or(0)) + " is 0";
        case Rule::fewer_than_test_bits:
            return "bits 97-248 hold " + count_of(units.ones, "one") +
                   ", fewer than the 10 test bits set at the "
                   "factory";
        case Rule::more_than_face_value:
            return "bits 97-248 hold " + count_of(units.ones, "one") +
                   ", more than the 10 test bits and the " +
                   std::to_string(contents.face_value.units.value_or(0)) +
                   " units of the face value";
        case Rule::mark_neither:
            return "byte 32 is " + hex_byte(contents.mark) +
                   "h, neither 00h (units left) nor FFh (used up)";
        case Rule::used_up_with_units_left:
            return "byte 32 is FFh (used up) but " + count_of(units.left.value_or(0), "unit") +
                   (units.left == 1 ? " is" : " are") + " left";
        case Rule::no_units_left_not_marked:
            return "no unit is left but byte 32 is 00h, not the FFh of a used-up card";
    }
    return {};
}

}  // namespace torvelin::app::decode_program
