#pragma once

#include <string>
#include <string_view>

#include "decode/card_record.hpp"
#include "language/words.hpp"

namespace torvelin::app::decode_program {

// The plain words for what a record says, in the words given (the user's language for people,
// English for JSON and CSV), and the names that programs reading the output match.

std::string_view kind_name(decode::CardKind kind);  // "french-first-generation"
// "French first-generation card (family 03h)"
std::string kind_text(const decode::CardRecord& record, language::Words words);
// "French first generation", for a column
std::string kind_label(const decode::CardRecord& record, language::Words words);

std::string_view rule_name(decode::Rule rule);  // "units-not-one-run"
// "units not one run", for a catalogue's column
std::string_view rule_label(decode::Rule rule, language::Words words);
// What fails on the card, in a catalogue's few words joined by ", ": "ok" for a consistent card,
// "not checked" for another kind, else the wrong check words, the failed rules and a face value
// not known, which leaves the units unchecked.
std::string checks_summary(const decode::CardRecord& record, language::Words words);

// What is wrong, in plain words, with the figures of this card.
std::string rule_explanation(const decode::FirstGenerationContents& contents, decode::Rule rule,
                             language::Words words);

}  // namespace torvelin::app::decode_program
