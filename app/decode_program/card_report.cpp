/*
 * Turns one decoded card record into a report, either as wrapped text in the words given or as one
 * line of JSON in English. The text path writes the file name, then hands labelled items to
 * ReportItems, which appends them to the same string through a reference, so the order of calls is
 * the order of lines. The decoded contents are optional: both paths give the bytes and the kind of
 * a card, and go on to check words, units, rules and uncertain fields only when contents are
 * present. The helpers that dereference the contents rely on that test having been made by the two
 * public functions at the end.
 */
#include "app/decode_program/card_report.hpp"

#include <algorithm>

#include "app/decode_program/hex_text.hpp"
#include "app/decode_program/json_text.hpp"
#include "app/decode_program/text_columns.hpp"
#include "app/decode_program/wording.hpp"
#include "encoding/hex_digits.hpp"

namespace torvelin::app::decode_program {

namespace {

using decode::BitRange;
using decode::CardRecord;
using decode::FirstGenerationContents;
using language::fill;
using language::Words;

// Both ends belong to the range, so 97 to 248 gives "97-248", while a range of one bit gives just
// its number.
std::string range_words(BitRange range) {
    if (range.size() == 1) return std::to_string(range.first);
    return std::to_string(range.first) + "-" + std::to_string(range.last);
}

// A field may lie in two separate ranges; a more_bits of size 0 means that there is no second one.
// The singular "bit" is used only for a one-bit field in a single range.
std::string field_bits_words(const decode::LayoutField& field, Words words) {
    if (field.more_bits.size() > 0)
        return fill(words("bits {1}, {2}"),
                    {range_words(field.bits), range_words(field.more_bits)});
    return fill(field.bits.size() > 1 ? words("bits {1}") : words("bit {1}"),
                {range_words(field.bits)});
}

// The raw bits of a field, a blank between its two ranges, and the value in hexadecimal for a
// field of whole digits in one range.
std::string raw_value_words(const decode::RawField& raw) {
    const decode::LayoutField& field = *raw.field;
    if (field.more_bits.size() > 0) {
        // raw.bits holds both ranges joined, the first one leading, so the size of the first range
        // is the place to cut.
        const auto first = static_cast<std::size_t>(field.bits.size());
        return raw.bits.substr(0, first) + " " + raw.bits.substr(first);
    }
    // Four bits make one digit: an 8-bit field of value 3 is given two digits and ends in "(03h)".
    return raw.bits + " (" + encoding::hex_text(raw.value, field.bits.size() / 4) + "h)";
}

// Reports are read in a terminal: a line is at most this long, and a longer text wraps under the
// start of its item's text.
constexpr std::size_t line_width = 79;

// The text after the indent, its words wrapped to the line width under the indent.
void write_wrapped(std::string& out, const std::string& indent, const std::string& text) {
    // The first line starts with the indent as given, which may carry a label; later lines get
    // blanks of the same width. Empty text still writes one line, holding the indent alone.
    std::string line = indent;
    bool line_empty = true;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t blank = text.find(' ', at);
        const std::size_t word_end = blank == std::string::npos ? text.size() : blank;
        const std::string word = text.substr(at, word_end - at);
        // Steps over the blank that ended the word; after the last word it stops at the end of the
        // text, which ends the loop.
        at = word_end == text.size() ? word_end : word_end + 1;
        // Widths are counted in columns, not bytes, and the 1 is the blank before the word. With
        // 70 columns taken, a word of 8 still fits (79) and one of 9 moves to the next line. A
        // word is never split: the first on a line is accepted whatever its length, so an overlong
        // one sticks out.
        if (!line_empty && columns_taken(line) + 1 + columns_taken(word) > line_width) {
            out += line + "\n";
            line = std::string(columns_taken(indent), ' ');
            line_empty = true;
        }
        line += (line_empty ? "" : " ") + word;
        line_empty = false;
    }
    out += line + "\n";
}

// The items of a report, their labels in a column of their own as wide as the longest label of
// the report's language needs, then their texts.
class ReportItems {
public:
    // The width is settled before any item is written, so all texts start in one column. A label
    // newly passed to write belongs in this list too, or its translation may be wider than the
    // column.
    ReportItems(std::string& out, Words words) : out_(out) {
        for (const char* label :
             {"bytes", "kind", "face value", "units", "used up", "rules", "rule fails", "verdict"})
            width_ = std::max(width_, columns_taken(words(label)) + 1);
        // The check word label is built from a number, so it is measured apart, with 3 standing
        // for any one-digit number.
        width_ = std::max(width_, columns_taken(check_word_label(words, 3)) + 1);
    }
    // Shared by the measuring above and by write_contents, so the width measured is that of the
    // label really printed.
    static std::string check_word_label(Words words, int word) {
        return fill(words("check word {1}"), {std::to_string(word)});
    }
    void write(const std::string& label, const std::string& text) {
        write_wrapped(out_, "  " + padded(label, width_), text);
    }

private:
    // The report string belongs to the caller and must outlive this object.
    std::string& out_;
    // The least width. It is just what the English "check word 3" needs: 12 columns and one blank.
    std::size_t width_ = 13;
};

// Four rows of eight bytes. The row heading is an offset from 0 in hexadecimal while card_byte
// counts from 1, so the second row is headed "08:" and shows bytes 9 to 16. Rows after the first
// have an empty label and so line up under it.
void write_bytes(ReportItems& items, const CardRecord& record, Words words) {
    for (int row = 0; row < 4; ++row) {
        std::string text = hex_byte(static_cast<unsigned>(8 * row)) + ":";
        for (int column = 1; column <= 8; ++column)
            text += " " + hex_byte(decode::card_byte(record.bits, 8 * row + column));
        items.write(row == 0 ? words("bytes") : "", text);
    }
}

// Known units take precedence; next comes a code about which something is said but no units are
// given; last, a code with neither. The code itself is shown in all three cases, so the reader can
// check it.
std::string face_value_words(const decode::FaceValue& face, Words words) {
    const std::string code = hex_byte(face.code);
    if (face.units)
        return fill(words("{1} units (value code {2}h)"), {std::to_string(*face.units), code});
    if (!face.said.empty())
        return fill(words("not known: value code {1}h is {2}, not certain"),
                    {code, words(face.said)});
    return fill(words("not known: value code {1}h is none of the known codes"), {code});
}

// The count of ones is always given, and the two derived figures as far as they are known. The
// units left are looked at only once the units used are known.
std::string units_words(const decode::UnitsArea& units, Words words) {
    const std::string ones = std::to_string(units.ones);
    if (!units.used)
        return fill(words("{1} ones in bits 97-248: units used and left not known"), {ones});
    const std::string used = std::to_string(*units.used);
    if (!units.left)
        return fill(words("{1} ones in bits 97-248: the 10 test bits and {2} units used, units "
                          "left not known"),
                    {ones, used});
    return fill(words("{1} ones in bits 97-248: the 10 test bits and {2} units used, {3} units "
                      "left"),
                {ones, used, std::to_string(*units.left)});
}

// used_up has three states: no value means that byte 32 does not settle the question, otherwise it
// holds yes or no. The first test asks whether there is a value; the dereference below reads it.
std::string used_up_words(const FirstGenerationContents& contents, Words words) {
    const std::string mark = hex_byte(contents.mark);
    if (!contents.used_up) return fill(words("not known (byte 32 is {1}h)"), {mark});
    return fill(*contents.used_up ? words("yes (byte 32 is {1}h)") : words("no (byte 32 is {1}h)"),
                {mark});
}

// The record must have contents. The order of the tests matters: a card with no wrong check word
// and no failed rule can still fall short of consistent, and it must not reach the last line,
// which would call it INCONSISTENT.
std::string verdict_words(const CardRecord& record, Words words) {
    const FirstGenerationContents& contents = *record.contents;
    if (record.consistent())
        return words("consistent: every check word is correct and every rule holds");
    if (contents.check_words_correct() && contents.failed_rules.empty())
        return words("not fully checked: the face value is not known");
    return fill(words("INCONSISTENT: {1}"), {checks_summary(record, words)});
}

// Called only for a record with contents. Check words are listed whether right or wrong, with the
// stored number beside the number of zeros found, so a mismatch can be seen in figures.
void write_contents(ReportItems& items, const CardRecord& record, Words words) {
    const FirstGenerationContents& contents = *record.contents;
    for (const decode::CheckWord& word : contents.check_words) {
        items.write(ReportItems::check_word_label(words, word.word),
                    fill(word.correct() ? words("correct: bits {1} store {2}, bits {3} hold {4} "
                                                "zeros")
                                        : words("WRONG: bits {1} store {2}, bits {3} hold {4} "
                                                "zeros"),
                         {range_words(word.check_bits), std::to_string(word.stored),
                          range_words(word.counted_bits), std::to_string(word.found)}));
    }
    items.write(words("face value"), face_value_words(contents.face_value, words));
    items.write(words("units"), units_words(contents.units, words));
    items.write(words("used up"), used_up_words(contents, words));
    // Without a face value some rules cannot be tried, so an empty list of failures is then worded
    // more cautiously.
    if (contents.failed_rules.empty()) {
        items.write(words("rules"),
                    contents.face_value.units
                        ? words("all hold")
                        : words("all hold that can be checked without the face value"));
    }
    // Adds nothing when no rule failed, so a report has either the "rules" item above or one "rule
    // fails" item per failure.
    for (const decode::Rule rule : contents.failed_rules)
        items.write(words("rule fails"), rule_explanation(contents, rule, words));
    items.write(words("verdict"), verdict_words(record, words));
}

// The fields that are not certain, one line each: their bits, their name and their value, in
// columns as wide as the longest of the language needs, then what is said of them.
void write_raw_fields(std::string& out, const CardRecord& record, Words words) {
    // The bits column is fixed, and the remark under each field is indented by 4 + 16 = 20 columns
    // so that it starts below the field's name.
    constexpr std::size_t bits_width = 16;
    std::size_t name_width = 28;
    // A first pass over the fields finds the width, since it must be known before the first line
    // is written. Two columns are left after the longest name.
    for (const decode::RawField& raw : record.raw_fields)
        name_width = std::max(name_width, columns_taken(std::string(words(raw.field->name))) + 2);
    out += std::string("  ") + words("not certain, shown raw:") + "\n";
    for (const decode::RawField& raw : record.raw_fields) {
        out += "    " + padded(field_bits_words(*raw.field, words), bits_width) +
               padded(std::string(words(raw.field->name)), name_width) + raw_value_words(raw) +
               "\n";
        write_wrapped(out, std::string(4 + bits_width, ' '),
                      fill(words("not certain: {1}"), {words(raw.field->said)}));
    }
}

// Both ends are included, numbered as in the text report.
Json json_range(BitRange range) {
    return {{"first", range.first}, {"last", range.last}};
}

// Here words is the JSON array of check words, not the translator. Each array is filled through
// its reference before another key is added to out, so nothing depends on a reference surviving an
// insertion.
void add_json_contents(Json& out, const FirstGenerationContents& contents) {
    Json& words = out["check_words"] = Json::array();
    for (const decode::CheckWord& word : contents.check_words) {
        words.push_back({{"word", word.word},
                         {"check_bits", json_range(word.check_bits)},
                         {"counted_bits", json_range(word.counted_bits)},
                         {"stored", word.stored},
                         {"found", word.found},
                         {"correct", word.correct()}});
    }
    const decode::FaceValue& face = contents.face_value;
    out["value_code"] = face.code;
    out["face_value"] = json_optional(face.units);
    // An empty remark becomes null, so a script need not tell an empty text from a missing one.
    out["face_value_said"] = face.said.empty() ? Json(nullptr) : Json(std::string(face.said));
    const decode::UnitsArea& units = contents.units;
    out["ones"] = units.ones;
    out["units_used"] = json_optional(units.used);
    out["units_left"] = json_optional(units.left);
    out["used_up_mark"] = contents.mark;
    out["used_up"] = json_optional(contents.used_up);
    Json& rules = out["failed_rules"] = Json::array();
    for (const decode::Rule rule : contents.failed_rules) {
        // Gives the rule's name for programs to match and its explanation in English for people.
        rules.push_back({{"rule", std::string(rule_name(rule))},
                         {"text", rule_explanation(contents, rule, Words::english())}});
    }
}

void add_json_raw_fields(Json& out, const CardRecord& record) {
    Json& fields = out["not_certain"] = Json::array();
    for (const decode::RawField& raw : record.raw_fields) {
        // A list of one or two ranges. The bits below are given joined, without the blank of the
        // text report; the sizes of the ranges tell where to cut them.
        Json ranges = Json::array({json_range(raw.field->bits)});
        if (raw.field->more_bits.size() > 0) ranges.push_back(json_range(raw.field->more_bits));
        fields.push_back({{"field", std::string(raw.field->name)},
                          {"ranges", ranges},
                          {"bits", raw.bits},
                          {"said", std::string(raw.field->said)}});
    }
}

}  // namespace

std::string card_report_text(const std::string& file, const CardRecord& record, Words words) {
    std::string out = words.shown(file) + "\n";
    // From here on items appends to out, so direct additions to out and calls to items keep their
    // order.
    ReportItems items(out, words);
    write_bytes(items, record, words);
    items.write(words("kind"), kind_text(record, words));
    // A card without decoded contents ends here, with its bytes and kind but no verdict.
    if (!record.contents) return out;
    write_contents(items, record, words);
    write_raw_fields(out, record, words);
    return out;
}

std::string card_report_json(const std::string& file, const CardRecord& record) {
    std::string bits;
    std::string hex;
    // Bits and bytes are numbered from 1, so both loops include the upper bound.
    for (int bit = 1; bit <= decode::card_bit_count; ++bit)
        bits += decode::card_bit(record.bits, bit) ? '1' : '0';
    for (int byte = 1; byte <= decode::card_byte_count; ++byte)
        hex += hex_byte(decode::card_byte(record.bits, byte));

    Json out = {{"file", file},
                {"bits", bits},
                {"hex", hex},
                {"kind", std::string(kind_name(record.kind))},
                {"kind_text", kind_text(record, Words::english())},
                {"family", record.family},
                {"consistent", record.consistent()}};
    // The keys for contents and uncertain fields are absent, not null, for other cards; a reader
    // of the JSON has to allow for that.
    if (record.contents) {
        add_json_contents(out, *record.contents);
        add_json_raw_fields(out, record);
    }
    // Control characters are escaped by json_text, so a line end within a file name cannot break
    // the rule of one object per line.
    return json_text(out) + "\n";
}

}  // namespace torvelin::app::decode_program
