#include "app/decode_program/card_report.hpp"

#include "app/decode_program/hex_text.hpp"
#include "app/decode_program/json_text.hpp"
#include "app/decode_program/wording.hpp"
#include "encoding/hex_digits.hpp"
#include "encoding/visible_text.hpp"

namespace torvelin::app::decode_program {

namespace {

using decode::BitRange;
using decode::CardRecord;
using decode::FirstGenerationContents;

std::string range_words(BitRange range) {
    if (range.size() == 1) return std::to_string(range.first);
    return std::to_string(range.first) + "-" + std::to_string(range.last);
}

std::string field_bits_words(const decode::LayoutField& field) {
    std::string words =
        "bit" + std::string(field.bits.size() > 1 || field.more_bits.size() > 0 ? "s " : " ") +
        range_words(field.bits);
    if (field.more_bits.size() > 0) words += ", " + range_words(field.more_bits);
    return words;
}

std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

// The raw bits of a field, a blank between its two ranges, and the value in hexadecimal for a
// field of whole digits in one range.
std::string raw_value_words(const decode::RawField& raw) {
    const decode::LayoutField& field = *raw.field;
    if (field.more_bits.size() > 0) {
        const auto first = static_cast<std::size_t>(field.bits.size());
        return raw.bits.substr(0, first) + " " + raw.bits.substr(first);
    }
    return raw.bits + " (" + encoding::hex_text(raw.value, field.bits.size() / 4) + "h)";
}

// Reports are read in a terminal: a line is at most this long, and a longer text wraps under the
// start of its item's text.
constexpr std::size_t line_width = 79;
constexpr std::size_t label_width = 13;

// The text after the indent, its words wrapped to the line width under the indent.
void write_wrapped(std::string& out, const std::string& indent, const std::string& text) {
    std::string line = indent;
    bool line_empty = true;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t blank = text.find(' ', at);
        const std::size_t word_end = blank == std::string::npos ? text.size() : blank;
        const std::string word = text.substr(at, word_end - at);
        at = word_end == text.size() ? word_end : word_end + 1;
        if (!line_empty && line.size() + 1 + word.size() > line_width) {
            out += line + "\n";
            line = std::string(indent.size(), ' ');
            line_empty = true;
        }
        line += (line_empty ? "" : " ") + word;
        line_empty = false;
    }
    out += line + "\n";
}

// One item of a report: its label in a column of its own, then its text.
void write_item(std::string& out, const std::string& label, const std::string& text) {
    write_wrapped(out, "  " + padded(label, label_width), text);
}

void write_bytes(std::string& out, const CardRecord& record) {
    for (int row = 0; row < 4; ++row) {
        std::string text = hex_byte(static_cast<unsigned>(8 * row)) + ":";
        for (int column = 1; column <= 8; ++column)
            text += " " + hex_byte(decode::card_byte(record.bits, 8 * row + column));
        write_item(out, row == 0 ? "bytes" : "", text);
    }
}

std::string face_value_words(const decode::FaceValue& face) {
    const std::string code = "value code " + hex_byte(face.code) + "h";
    if (face.units) return std::to_string(*face.units) + " units (" + code + ")";
    if (!face.said.empty())
        return "not known: " + code + " is " + std::string(face.said) + ", not certain";
    return "not known: " + code + " is none of the known codes";
}

std::string units_words(const decode::UnitsArea& units) {
    std::string words = std::to_string(units.ones) + " ones in bits 97-248";
    if (!units.used) return words + ": units used and left not known";
    words += ": the 10 test bits and " + std::to_string(*units.used) + " units used, ";
    return words +
           (units.left ? std::to_string(*units.left) + " units left" : "units left not known");
}

std::string used_up_words(const FirstGenerationContents& contents) {
    const std::string mark = " (byte 32 is " + hex_byte(contents.mark) + "h)";
    if (!contents.used_up) return "not known" + mark;
    return (*contents.used_up ? "yes" : "no") + mark;
}

std::string verdict_words(const CardRecord& record) {
    const FirstGenerationContents& contents = *record.contents;
    if (record.consistent()) return "consistent: every check word is correct and every rule holds";
    if (contents.check_words_correct() && contents.failed_rules.empty())
        return "not fully checked: the face value is not known";
    return "INCONSISTENT: " + checks_summary(record);
}

void write_contents(std::string& out, const CardRecord& record) {
    const FirstGenerationContents& contents = *record.contents;
    for (const decode::CheckWord& word : contents.check_words) {
        write_item(out, "check word " + std::to_string(word.word),
                   std::string(word.correct() ? "correct" : "WRONG") + ": bits " +
                       range_words(word.check_bits) + " store " + std::to_string(word.stored) +
                       ", bits " + range_words(word.counted_bits) + " hold " +
                       std::to_string(word.found) + " zeros");
    }
    write_item(out, "face value", face_value_words(contents.face_value));
    write_item(out, "units", units_words(contents.units));
    write_item(out, "used up", used_up_words(contents));
    if (contents.failed_rules.empty()) {
        write_item(out, "rules",
                   contents.face_value.units
                       ? "all hold"
                       : "all hold that can be checked without the face value");
    }
    for (const decode::Rule rule : contents.failed_rules)
        write_item(out, "rule fails", rule_explanation(contents, rule));
    write_item(out, "verdict", verdict_words(record));
}

void write_raw_fields(std::string& out, const CardRecord& record) {
    out += "  not certain, shown raw:\n";
    for (const decode::RawField& raw : record.raw_fields) {
        out += "    " + padded(field_bits_words(*raw.field), 16) +
               padded(std::string(raw.field->name), 28) + raw_value_words(raw) + "\n";
        write_wrapped(out, std::string(20, ' '), "not certain: " + std::string(raw.field->said));
    }
}

std::string json_range(BitRange range) {
    return "{\"first\":" + std::to_string(range.first) + ",\"last\":" + std::to_string(range.last) +
           "}";
}

template <typename T>
std::string json_optional(const std::optional<T>& value) {
    if (!value) return "null";
    if constexpr (std::is_same_v<T, bool>)
        return *value ? "true" : "false";
    else
        return std::to_string(*value);
}

void write_json_contents(std::string& out, const FirstGenerationContents& contents) {
    out += ",\"check_words\":[";
    for (const decode::CheckWord& word : contents.check_words) {
        if (word.word > 1) out += ",";
        out += "{\"word\":" + std::to_string(word.word) +
               ",\"check_bits\":" + json_range(word.check_bits) +
               ",\"counted_bits\":" + json_range(word.counted_bits) +
               ",\"stored\":" + std::to_string(word.stored) +
               ",\"found\":" + std::to_string(word.found) +
               ",\"correct\":" + (word.correct() ? "true" : "false") + "}";
    }
    out += "]";
    const decode::FaceValue& face = contents.face_value;
    out += ",\"value_code\":" + std::to_string(face.code);
    out += ",\"face_value\":" + json_optional(face.units);
    out += ",\"face_value_said\":" +
           (face.said.empty() ? std::string("null") : json_string(face.said));
    const decode::UnitsArea& units = contents.units;
    out += ",\"ones\":" + std::to_string(units.ones);
    out += ",\"units_used\":" + json_optional(units.used);
    out += ",\"units_left\":" + json_optional(units.left);
    out += ",\"used_up_mark\":" + std::to_string(contents.mark);
    out += ",\"used_up\":" + json_optional(contents.used_up);
    out += ",\"failed_rules\":[";
    for (std::size_t i = 0; i < contents.failed_rules.size(); ++i) {
        const decode::Rule rule = contents.failed_rules[i];
        if (i > 0) out += ",";
        out += "{\"rule\":" + json_string(rule_name(rule)) +
               ",\"text\":" + json_string(rule_explanation(contents, rule)) + "}";
    }
    out += "]";
}

void write_json_raw_fields(std::string& out, const CardRecord& record) {
    out += ",\"not_certain\":[";
    for (std::size_t i = 0; i < record.raw_fields.size(); ++i) {
        const decode::RawField& raw = record.raw_fields[i];
        if (i > 0) out += ",";
        out += "{\"field\":" + json_string(raw.field->name) + ",\"ranges\":[" +
               json_range(raw.field->bits);
        if (raw.field->more_bits.size() > 0) out += "," + json_range(raw.field->more_bits);
        out += "],\"bits\":" + json_string(raw.bits) + ",\"said\":" + json_string(raw.field->said) +
               "}";
    }
    out += "]";
}

}  // namespace

std::string card_report_text(const std::string& file, const CardRecord& record) {
    std::string out = encoding::made_visible(file) + "\n";
    write_bytes(out, record);
    write_item(out, "kind", kind_text(record));
    if (!record.contents) return out;
    write_contents(out, record);
    write_raw_fields(out, record);
    return out;
}

std::string card_report_json(const std::string& file, const CardRecord& record) {
    std::string bits;
    std::string hex;
    for (int bit = 1; bit <= decode::card_bit_count; ++bit)
        bits += decode::card_bit(record.bits, bit) ? '1' : '0';
    for (int byte = 1; byte <= decode::card_byte_count; ++byte)
        hex += hex_byte(decode::card_byte(record.bits, byte));

    std::string out = "{\"file\":" + json_string(file) + ",\"bits\":\"" + bits + "\",\"hex\":\"" +
                      hex + "\",\"kind\":" + json_string(kind_name(record.kind)) +
                      ",\"kind_text\":" + json_string(kind_text(record)) +
                      ",\"family\":" + std::to_string(record.family) +
                      ",\"consistent\":" + (record.consistent() ? "true" : "false");
    if (record.contents) {
        write_json_contents(out, *record.contents);
        write_json_raw_fields(out, record);
    }
    return out + "}\n";
}

}  // namespace torvelin::app::decode_program
