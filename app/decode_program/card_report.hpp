#pragma once

#include <string>

#include "decode/card_record.hpp"
#include "language/words.hpp"

namespace torvelin::app::decode_program {

// What one card image holds, for people: the bytes, the kind, the check words, the units, each
// rule that fails, then the fields that are not certain, raw, in the words given. Ends with a
// line end.
std::string card_report_text(const std::string& file, const decode::CardRecord& record,
                             language::Words words);

// The same as one JSON object on one line, ended by a line end, its texts in English whatever
// the user's language.
std::string card_report_json(const std::string& file, const decode::CardRecord& record);

}  // namespace torvelin::app::decode_program
