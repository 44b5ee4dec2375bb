/*
 * Turns records, counts and cell kinds into the words that the pictures and the collection page
 * show, in the language of the Words passed in. Each sentence is looked up whole, with numbered
 * places that are filled afterwards, so a translation can move the figures about. The longer texts
 * build on the shorter: the title extends the kind and face value, which the page's summary also
 * uses to group cards. The results are plain text, and the code that puts them into markup escapes
 * them.
 */
#include "app/decode_program/picture/picture_wording.hpp"

#include "app/decode_program/hex_text.hpp"
#include "app/decode_program/wording.hpp"

namespace torvelin::app::decode_program {

using language::fill;
using language::Words;

// The switch has no default, so a compiler that warns about missing cases will point to a kind
// added without a label.
std::string cell_kind_label(CellKind kind, Words words) {
    switch (kind) {
        case CellKind::raw:
            return words("bit shown raw");
        case CellKind::telling_byte:
            return words("the byte that tells the kind");
        case CellKind::check_bits:
            return words("check bits: the count of 0 bits");
        case CellKind::fixed_bits:
            return words("fixed bits of a check byte, not certain");
        case CellKind::family:
            return words("family (byte 2)");
        case CellKind::value_code:
            return words("value code (byte 12)");
        case CellKind::not_certain:
            return words("not certain, shown raw");
        case CellKind::test_bit:
            return words("test bit, set at the factory");
        case CellKind::unit_used:
            return words("unit used");
        case CellKind::unit_left:
            return words("unit left");
        case CellKind::past_face_value:
            return words("past the face value");
        case CellKind::used_up_mark:
            return words("used-up mark (byte 32)");
    }
    return {};
}

std::string failure_mark_label(Words words) {
    return words("a check word or rule that fails");
}

std::string difference_mark_label(Words words) {
    return words("differs from the other read");
}

// The summary of a collection counts cards by this exact text, so a detail added here would also
// split its groups. A card without contents has the kind alone.
std::string kind_and_face_value(const decode::CardRecord& record, Words words) {
    std::string kind = kind_label(record, words);
    if (!record.contents) return kind;
    const std::optional<int>& face = record.contents->face_value.units;
    if (!face) return fill(words("{1}, face value not known"), {kind});
    // The face value is passed twice: as a number it picks the singular or plural form, as text it
    // fills the second place.
    return fill(words.plural("{1}, {2} unit", "{1}, {2} units", static_cast<unsigned long>(*face)),
                {kind, std::to_string(*face)});
}

// The text so far becomes the first place of the next, which gives titles such as "K, 50 units, 20
// units left" for a kind K. When neither figure is known, both are said to be so, one after the
// other.
std::string picture_title(const decode::CardRecord& record, Words words) {
    std::string title = kind_and_face_value(record, words);
    if (!record.contents) return title;
    const std::optional<int>& left = record.contents->units.left;
    if (!left) return fill(words("{1}, units left not known"), {title});
    return fill(words.plural("{1}, {2} unit left", "{1}, {2} units left",
                             static_cast<unsigned long>(*left)),
                {title, std::to_string(*left)});
}

// For a card of another kind the one line tells what it is rather than a failure, and card_picture
// puts a different mark before it. For a first-generation card the lines come in a fixed order:
// check words, rules, face value. An empty list means that nothing fails.
std::vector<std::string> picture_findings(const decode::CardRecord& record, Words words) {
    if (!record.contents) return {kind_text(record, words)};
    const decode::FirstGenerationContents& contents = *record.contents;
    std::vector<std::string> findings;
    // Both ends are written, so bits 3 to 9 read "3-9".
    const auto range = [](decode::BitRange bits) {
        return std::to_string(bits.first) + "-" + std::to_string(bits.last);
    };
    for (const decode::CheckWord& word : contents.check_words) {
        if (word.correct()) continue;
        findings.push_back(
            fill(words("check word {1} wrong: bits {2} store {3}, bits {4} hold {5} "
                       "zeros"),
                 {std::to_string(word.word), range(word.check_bits), std::to_string(word.stored),
                  range(word.counted_bits), std::to_string(word.found)}));
    }
    for (const decode::Rule rule : contents.failed_rules)
        findings.push_back(rule_explanation(contents, rule, words));
    // An unknown face value has two wordings: the code is not among the known ones at all, or
    // something is said of it that is not certain. What is said goes through the catalogue too, so
    // it has to be a text that can be looked up there.
    const decode::FaceValue& face = contents.face_value;
    if (!face.units && face.said.empty()) {
        findings.push_back(fill(words("face value not known: value code {1}h is none of the known "
                                      "codes"),
                                {hex_byte(face.code)}));
    } else if (!face.units) {
        findings.push_back(fill(words("face value not known: value code {1}h is {2}, not certain"),
                                {hex_byte(face.code), words(face.said)}));
    }
    return findings;
}

std::string comparison_heading(std::size_t differing_bits, Words words) {
    // Agreement has a sentence of its own, so the counted form below starts at one bit.
    if (differing_bits == 0) return words("The reads agree: all 256 bits are the same.");
    return fill(words.plural("The reads differ in {1} bit of 256.",
                             "The reads differ in {1} bits of 256.", differing_bits),
                {std::to_string(differing_bits)});
}

// The name has to be made visible by the caller, as it is filled in just as it comes.
std::string read_caption(bool first, const std::string& shown_name, Words words) {
    return fill(first ? words("first read: {1}") : words("second read: {1}"), {shown_name});
}

std::string page_title(Words words) {
    return words("Card collection");
}

// The number of cards alone chooses the form, and {1} is used twice: 12 cards with 11 sound read
// "12 cards; 11 of 12 consistent" and so on. The full stop is left to the caller.
std::string collection_count_words(std::size_t cards, std::size_t sound, Words words) {
    return fill(words.plural("{1} card; {2} of {1} consistent: every check word correct and every "
                             "rule holding",
                             "{1} cards; {2} of {1} consistent: every check word correct and "
                             "every rule holding",
                             cards),
                {std::to_string(cards), std::to_string(sound)});
}

// The page asks for this line only when at least one file failed, so the text has no form of its
// own for none.
std::string unreadable_count_words(std::size_t files, Words words) {
    return fill(
        words.plural("{1} file could not be read as a card image (see standard error)",
                     "{1} files could not be read as a card image (see standard error)", files),
        {std::to_string(files)});
}

std::string by_kind_heading(Words words) {
    return words("kind and face value");
}

std::string count_heading(Words words) {
    return words("cards");
}

std::string picture_heading(Words words) {
    return words("picture");
}

}  // namespace torvelin::app::decode_program
