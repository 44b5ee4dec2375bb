#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/decode_program/picture/card_cells.hpp"
#include "decode/card_record.hpp"
#include "language/words.hpp"

namespace torvelin::app::decode_program {

// The words of the card's picture and of the collection's page, in the words given, kept together
// so that they are translated together.

std::string cell_kind_label(CellKind kind, language::Words words);  // "unit used", for the legend
std::string failure_mark_label(language::Words words);
std::string difference_mark_label(language::Words words);

// The card's kind and, for a French first-generation card, its face value: how a collection's
// summary counts it.
std::string kind_and_face_value(const decode::CardRecord& record, language::Words words);
// The card in a line: its kind, face value and units left.
std::string picture_title(const decode::CardRecord& record, language::Words words);
// For a card of another kind, the byte that tells; for a French first-generation card, each check
// word and rule that fails, and a face value not known, in plain words.
std::vector<std::string> picture_findings(const decode::CardRecord& record, language::Words words);
// Two reads agree, or differ in so many bits.
std::string comparison_heading(std::size_t differing_bits, language::Words words);
// "first read: CARTE1.CAR", the name as it may be shown.
std::string read_caption(bool first, const std::string& shown_name, language::Words words);

std::string page_title(language::Words words);
// "12 cards; 9 of 12 consistent: ..."
std::string collection_count_words(std::size_t cards, std::size_t sound, language::Words words);
std::string unreadable_count_words(std::size_t files, language::Words words);
std::string by_kind_heading(language::Words words);  // the summary table's headings
std::string count_heading(language::Words words);
std::string picture_heading(language::Words words);

}  // namespace torvelin::app::decode_program
