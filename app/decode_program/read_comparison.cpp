/*
 * Sets two reads side by side, as a table for people and as JSON for programs. Both forms take the
 * differing bits from decode::compare_reads and ask fields_apply whether a bit's field can be
 * named, so they agree on both points. The text form ends with a sentence when no bit differs;
 * otherwise it fixes the column widths from the headings and lays every row out to those widths.
 */
#include "app/decode_program/read_comparison.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "app/decode_program/json_text.hpp"
#include "app/decode_program/text_columns.hpp"
#include "app/decode_program/wording.hpp"
#include "decode/compare_reads.hpp"

namespace torvelin::app::decode_program {

namespace {

// The layout of the French first generation says which field a bit is in; for two reads of
// other kinds it says nothing.
bool fields_apply(const ComparedRead& first, const ComparedRead& second) {
    // One such read is enough: when the two kinds differ, the layout still names the fields for
    // both.
    return first.record.french_first_generation() || second.record.french_first_generation();
}

// Follows difference.field without testing it, so it may be called only where fields_apply has
// said yes. An uncertain field counted by check word 2 reads in English as its name, then " (not
// certain), counted by check word 2".
std::string field_words(const decode::BitDifference& difference, language::Words words) {
    std::string said(words(difference.field->name));
    if (!difference.field->certain) said += words(" (not certain)");
    // A zero here stands for no check word, and the clause is left out.
    if (difference.counted_by_word > 0)
        said += language::fill(words(", counted by check word {1}"),
                               {std::to_string(difference.counted_by_word)});
    return said;
}

// Two reads can agree and still both be unsound; each read's own checks say so.
std::string read_words(const ComparedRead& read, language::Words words) {
    return language::fill(words("{1}: {2}; checks: {3}"),
                          {words.shown(read.file), kind_label(read.record, words),
                           checks_summary(read.record, words)});
}

// The width is in terminal columns, not bytes: "été" is five bytes but three columns, so a width
// of 5 puts two blanks before it. The test comes before the subtraction because the sizes are
// unsigned and would wrap. A text wider than its column is kept whole.
std::string right_aligned(const std::string& text, std::size_t width) {
    const std::size_t taken = columns_taken(text);
    return std::string(width > taken ? width - taken : 0, ' ') + text;
}

}  // namespace

std::string comparison_text(const ComparedRead& first, const ComparedRead& second,
                            language::Words words) {
    const std::string first_label = words("first read");
    const std::string second_label = words("second read");
    // In English "second read" takes 11 columns, and 2 more give the floor of 13; a longer
    // translation widens both labels alike, so that the two files' names start in the same column.
    const std::size_t label_width = std::max<std::size_t>(
        13, std::max(columns_taken(first_label), columns_taken(second_label)) + 2);
    std::string out = padded(first_label, label_width) + read_words(first, words) + "\n" +
                      padded(second_label, label_width) + read_words(second, words) + "\n";
    // Only a remark: the bits are compared all the same.
    if (first.record.kind != second.record.kind)
        out += std::string(words("The reads are not of the same kind of card.")) + "\n";
    const std::vector<decode::BitDifference> differences =
        decode::compare_reads(first.record.bits, second.record.bits);
    // Leaving here keeps the headings from standing over an empty table.
    if (differences.empty())
        return out + words("The reads agree: all 256 bits are the same.") + "\n";

    out += language::fill(words.plural("The reads differ in {1} bit of 256:",
                                       "The reads differ in {1} bits of 256:", differences.size()),
                          {std::to_string(differences.size())}) +
           "\n";
    // The figures stand right-aligned under their headings, the bit's number under three digits.
    const std::array<std::string, 6> headings{words("bit"),      words("line"),  words("group"),
                                              words("position"), words("first"), words("second")};
    std::array<std::size_t, 6> widths{};
    std::string heading_line = " ";
    for (std::size_t i = 0; i < headings.size(); ++i) {
        // In English "bit" gets 3 + 1 = 4 columns, "line" 4 + 2 = 6 and "position" 8 + 2 = 10. The
        // floor of 3 leaves room for a bit number such as 256 under a shorter translated heading.
        widths[i] =
            std::max<std::size_t>(i == 0 ? 3 : 0, columns_taken(headings[i])) + (i == 0 ? 1 : 2);
        heading_line += right_aligned(headings[i], widths[i]);
    }
    // Decided once for the whole table, so that the heading and the rows either all have the field
    // column or all lack it.
    const bool named = fields_apply(first, second);
    out += heading_line + (named ? std::string("  ") + words("field") : std::string()) + "\n";
    for (const decode::BitDifference& difference : differences) {
        // The order must be that of the headings, since both use the same widths by index. A bit
        // listed here differs, so the second read's value is simply the opposite of the first's.
        const std::array<std::string, 6> cells{
            std::to_string(difference.bit),         std::to_string(difference.place.line),
            std::to_string(difference.place.group), std::to_string(difference.place.position),
            difference.first_read ? "1" : "0",      difference.first_read ? "0" : "1"};
        std::string line = " ";
        for (std::size_t i = 0; i < cells.size(); ++i) line += right_aligned(cells[i], widths[i]);
        if (named) line += "  " + field_words(difference, words);
        out += line + "\n";
    }
    return out;
}

// Takes no Words: the keys and the names from kind_name stay the same whatever the user's
// language.
std::string comparison_json(const ComparedRead& first, const ComparedRead& second) {
    const auto read_json = [](const ComparedRead& read) {
        return Json{{"file", read.file},
                    {"kind", std::string(kind_name(read.record.kind))},
                    {"consistent", read.record.consistent()}};
    };
    const std::vector<decode::BitDifference> differences =
        decode::compare_reads(first.record.bits, second.record.bits);
    const bool named = fields_apply(first, second);
    // An array from the start, so that reads that agree still give a list, with nothing in it.
    Json listed = Json::array();
    for (const decode::BitDifference& difference : differences) {
        // The three field keys start as null, so every item has the same keys even when no field
        // can be named. The bit values are the strings "1" and "0", not numbers.
        Json item = {{"bit", difference.bit},
                     {"line", difference.place.line},
                     {"group", difference.place.group},
                     {"position", difference.place.position},
                     {"first", difference.first_read ? "1" : "0"},
                     {"second", difference.first_read ? "0" : "1"},
                     {"field", nullptr},
                     {"field_certain", nullptr},
                     {"counted_by_word", nullptr}};
        if (named) {
            item["field"] = std::string(difference.field->name);
            item["field_certain"] = difference.field->certain;
            // Stays null, rather than 0, for a bit that no check word counts.
            if (difference.counted_by_word > 0)
                item["counted_by_word"] = difference.counted_by_word;
        }
        listed.push_back(item);
    }
    const Json out = {{"first", read_json(first)},
                      {"second", read_json(second)},
                      {"agree", differences.empty()},
                      {"differences", listed}};
    return json_text(out) + "\n";
}

}  // namespace torvelin::app::decode_program
