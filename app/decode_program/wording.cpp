/*
 * Puts a decoded record's kind, checks and failed rules into text. The functions without a Words
 * argument return fixed names, and the others look their text up in the words given and fill in
 * the card's figures where there are some. Each kind and each rule thus has a fixed name, a short
 * label and a longer sentence, in separate switches that must be extended together. checks_summary
 * builds its list from the short rule labels, while rule_explanation gives the long form of one
 * rule.
 */
#include "app/decode_program/wording.hpp"

#include "app/decode_program/hex_text.hpp"

namespace torvelin::app::decode_program {

using decode::CardKind;
using decode::CardRecord;
using decode::CheckWord;
using decode::FirstGenerationContents;
using decode::Rule;
using decode::UnitsArea;
using language::fill;
using language::Words;

// Programs match these strings, so changing one changes the output format. The views point at
// literals, which last as long as the program.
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
    // Reached only by a value that is none of the enumerators. With no default case, a compiler
    // can warn when a new kind is added and not handled above; the other switches here are built
    // the same way.
    return {};
}

// The sentence form of the kind. The byte is filled in where the text has {1}; the 83h and 40h
// sentences have their byte written out, since each of those kinds is told by that one value.
std::string kind_text(const CardRecord& record, Words words) {
    const std::string family = hex_byte(record.family);
    switch (record.kind) {
        case CardKind::french_first_generation:
            return fill(words("French first-generation card (family {1}h)"), {family});
        case CardKind::other_country:
            return words(
                "not a French first-generation card: byte 2 is 83h (256-bit cards of other "
                "countries use 83h, with another layout)");
        case CardKind::french_second_generation:
            return words(
                "not a French first-generation card: byte 2 is 40h (the image of a French "
                "second-generation card begins 81h 40h)");
        case CardKind::family_not_certain:
            return fill(words("not known as a French first-generation card: byte 2 is {1}h "
                              "(03h-07h are said to be family codes, but only 03h is certain)"),
                        {family});
        case CardKind::unknown:
            return fill(words("not a French first-generation card: byte 2 is {1}h"), {family});
    }
    return {};
}

// The column form of the kind. Only the last two kinds show the byte, because each covers several
// values: family 05h, when not certain, gives "family 05h, not certain".
std::string kind_label(const CardRecord& record, Words words) {
    switch (record.kind) {
        case CardKind::french_first_generation:
            return words("French first generation");
        case CardKind::other_country:
            return words("other country (83h)");
        case CardKind::french_second_generation:
            return words("French second generation");
        case CardKind::family_not_certain:
            return fill(words("family {1}h, not certain"), {hex_byte(record.family)});
        case CardKind::unknown:
            return fill(words("unknown (byte 2 {1}h)"), {hex_byte(record.family)});
    }
    return {};
}

// The names can't be derived from the enumerators: mark_neither, for one, becomes
// "mark-neither-00h-nor-ffh".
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

// Returns a view, so the text that words gives back must outlive this call. A label with a figure
// filled in would be a temporary string and would need a std::string return, as in kind_label.
std::string_view rule_label(Rule rule, Words words) {
    switch (rule) {
        case Rule::units_not_one_run:
            return words("units not one run");
        case Rule::fewer_than_test_bits:
            return words("fewer than 10 test bits");
        case Rule::more_than_face_value:
            return words("more units than face value");
        case Rule::mark_neither:
            return words("byte 32 neither 00h nor FFh");
        case Rule::used_up_with_units_left:
            return words("used up with units left");
        case Rule::no_units_left_not_marked:
            return words("no units left, not marked");
    }
    return {};
}

// The order of the tests matters: a record without contents must leave first, because everything
// after the second test reads them. A card with check word 2 wrong and a broken run of units
// gives, in English, "check word 2 wrong, units not one run".
std::string checks_summary(const CardRecord& record, Words words) {
    if (!record.contents) return words("not checked");
    if (record.consistent()) return words("ok");
    std::string summary;
    // Puts the separator before every item but the first. The text is copied into the summary at
    // once, so a view of a temporary from fill is good enough.
    const auto add = [&summary](std::string_view said) {
        if (!summary.empty()) summary += ", ";
        summary += said;
    };
    // The number shown is the one the check word carries, not its place in the list.
    for (const CheckWord& word : record.contents->check_words)
        if (!word.correct()) add(fill(words("check word {1} wrong"), {std::to_string(word.word)}));
    for (const Rule rule : record.contents->failed_rules) add(rule_label(rule, words));
    if (!record.contents->face_value.units) add(words("face value not known"));
    return summary;
}

// Words a rule that the caller already knows to have failed; it does not test the rule again. A
// figure that the contents lack is shown as 0 through value_or, so a call for a rule that holds
// may give a sentence with meaningless numbers.
std::string rule_explanation(const FirstGenerationContents& contents, Rule rule, Words words) {
    const UnitsArea& units = contents.units;
    const auto ones = static_cast<unsigned long>(units.ones);
    switch (rule) {
        case Rule::units_not_one_run:
            // The stray 1 fills {1} and the gap fills {2}: with gap 111 and stray_one 115 it says
            // that bit 115 is 1 after bit 111 is 0.
            return fill(words("the 1s of bits 97-248 are not one unbroken run from bit 97: bit {1} "
                              "is 1 after bit {2} is 0"),
                        {std::to_string(units.stray_one.value_or(0)),
                         std::to_string(units.gap.value_or(0))});
        case Rule::fewer_than_test_bits:
            // The count is passed twice, once to choose between singular and plural and once as
            // the figure to print; the two must be the same number.
            return fill(words.plural("bits 97-248 hold {1} one, fewer than the 10 test bits set at "
                                     "the factory",
                                     "bits 97-248 hold {1} ones, fewer than the 10 test bits set "
                                     "at the factory",
                                     ones),
                        {std::to_string(units.ones)});
        case Rule::more_than_face_value:
            // Two figures, but the form follows the first alone. With 63 ones on a card of 50
            // units, the sentence sets 63 against the 10 test bits and the 50 units, 60 in all.
            return fill(words.plural("bits 97-248 hold {1} one, more than the 10 test bits and the "
                                     "{2} units of the face value",
                                     "bits 97-248 hold {1} ones, more than the 10 test bits and "
                                     "the {2} units of the face value",
                                     ones),
                        {std::to_string(units.ones),
                         std::to_string(contents.face_value.units.value_or(0))});
        case Rule::mark_neither:
            return fill(words("byte 32 is {1}h, neither 00h (units left) nor FFh (used up)"),
                        {hex_byte(contents.mark)});
        // The braces are needed: without them the jump to the next case would pass over the
        // initialisation of left, which C++ does not allow.
        case Rule::used_up_with_units_left: {
            const int left = units.left.value_or(0);
            return fill(words.plural("byte 32 is FFh (used up) but {1} unit is left",
                                     "byte 32 is FFh (used up) but {1} units are left",
                                     static_cast<unsigned long>(left)),
                        {std::to_string(left)});
        }
        // No figure to fill in: the rule itself fixes both the units left, none, and the mark,
        // 00h.
        case Rule::no_units_left_not_marked:
            return words("no unit is left but byte 32 is 00h, not the FFh of a used-up card");
    }
    return {};
}

}  // namespace torvelin::app::decode_program
