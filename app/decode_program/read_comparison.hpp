#pragma once

#include <string>

#include "decode/card_record.hpp"
#include "language/words.hpp"

namespace torvelin::app::decode_program {

struct ComparedRead {
    std::string file;
    decode::CardRecord record;
};

// Whether two reads of one card agree and, bit by bit, where they differ: the bit, its line,
// group and position in the dump, and the field it falls in when either read is a French
// first-generation card; in the words given.
std::string comparison_text(const ComparedRead& first, const ComparedRead& second,
                            language::Words words);

// The same as one JSON object on one line.
std::string comparison_json(const ComparedRead& first, const ComparedRead& second);

}  // namespace torvelin::app::decode_program
