#include "app/decode_program/read_comparison.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "app/decode_program/json_text.hpp"
#include "app/decode_program/wording.hpp"
#include "decode/compare_reads.hpp"
#include "encoding/visible_text.hpp"

namespace torvelin::app::decode_program {

namespace {

// The layout of the French first generation says which field a bit is in; for two reads of
// other kinds it says nothing.
bool fields_apply(const ComparedRead& first, const ComparedRead& second) {
    return first.record.french_first_generation() || second.record.french_first_generation();
}

std::string field_words(const decode::BitDifference& difference) {
    std::string words(difference.field->name);
    if (!difference.field->certain) words += " (not certain)";
    if (difference.counted_by_word > 0)
        words += ", counted by check word " + std::to_string(difference.counted_by_word);
    return words;
}

// Two reads can agree and still both be unsound; each read's own checks say so.
std::string read_words(const ComparedRead& read) {
    return encoding::made_visible(read.file) + ": " + kind_label(read.record) +
           "; checks: " + checks_summary(read.record);
}

std::string right_aligned(const std::string& text, std::size_t width) {
    return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

}  // namespace

std::string comparison_text(const ComparedRead& first, const ComparedRead& second) {
    std::string out =
        "first read   " + read_words(first) + "\nsecond read  " + read_words(second) + "\n";
    if (first.record.kind != second.record.kind)
        out += "The reads are not of the same kind of card.\n";
    const std::vector<decode::BitDifference> differences =
        decode::compare_reads(first.record.bits, second.record.bits);
    if (differences.empty()) return out + "The reads agree: all 256 bits are the same.\n";

    out += "The reads differ in " + std::to_string(differences.size()) +
           (differences.size() == 1 ? " bit" : " bits") + " of 256:\n";
    const bool named = fields_apply(first, second);
    out += std::string("  bit  line  group  position  first  second") + (named ? "  field" : "") +
           "\n";
    for (const decode::BitDifference& difference : differences) {
        const char mine = difference.first_read ? '1' : '0';
        const char theirs = difference.first_read ? '0' : '1';
        std::string line = "  " + right_aligned(std::to_string(difference.bit), 3) +
                           right_aligned(std::to_string(difference.place.line), 6) +
                           right_aligned(std::to_string(difference.place.group), 7) +
                           right_aligned(std::to_string(difference.place.position), 10) +
                           right_aligned(std::string(1, mine), 7) +
                           right_aligned(std::string(1, theirs), 8);
        if (named) line += "  " + field_words(difference);
        out += line + "\n";
    }
    return out;
}

std::string comparison_json(const ComparedRead& first, const ComparedRead& second) {
    const auto read_json = [](const ComparedRead& read) {
        return "{\"file\":" + json_string(read.file) +
               ",\"kind\":" + json_string(kind_name(read.record.kind)) +
               ",\"consistent\":" + (read.record.consistent() ? "true" : "false") + "}";
    };
    const std::vector<decode::BitDifference> differences =
        decode::compare_reads(first.record.bits, second.record.bits);
    const bool named = fields_apply(first, second);
    std::string out = "{\"first\":" + read_json(first) + ",\"second\":" + read_json(second) +
                      ",\"agree\":" + (differences.empty() ? "true" : "false") +
                      ",\"differences\":[";
    for (std::size_t i = 0; i < differences.size(); ++i) {
        const decode::BitDifference& difference = differences[i];
        if (i > 0) out += ",";
        out += "{\"bit\":" + std::to_string(difference.bit) +
               ",\"line\":" + std::to_string(difference.place.line) +
               ",\"group\":" + std::to_string(difference.place.group) +
               ",\"position\":" + std::to_string(difference.place.position) + ",\"first\":\"" +
               (difference.first_read ? "1" : "0") + "\",\"second\":\"" +
               (difference.first_read ? "0" : "1") + "\"";
        if (named) {
            out += ",\"field\":" + json_string(difference.field->name) +
                   ",\"field_certain\":" + (difference.field->certain ? "true" : "false") +
                   ",\"counted_by_word\":" +
                   (difference.counted_by_word > 0 ? std::to_string(difference.counted_by_word)
                                                   : std::string("null"));
        } else {
            out += ",\"field\":null,\"field_certain\":null,\"counted_by_word\":null";
        }
        out += "}";
    }
    return out + "]}\n";
}

}  // namespace torvelin::app::decode_program
