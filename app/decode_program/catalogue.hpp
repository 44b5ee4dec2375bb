#pragma once

#include <string>
#include <vector>

#include "decode/card_record.hpp"
#include "language/words.hpp"

namespace torvelin::app::decode_program {

struct CatalogueEntry {
    std::string file;
    decode::CardRecord record;
};

// One row per card under a heading, the columns aligned for people: file, kind, face value,
// units left, used up, checks, in the words given.
std::string catalogue_table(const std::vector<CatalogueEntry>& entries, language::Words words);

// The same columns as comma-separated values with a heading row, for a spreadsheet; a figure
// that is not known is an empty cell. Its names and values are English whatever the user's
// language: a spreadsheet's formulas and scripts match them.
std::string catalogue_csv(const std::vector<CatalogueEntry>& entries);

}  // namespace torvelin::app::decode_program
