#pragma once

#include <array>
#include <string>
#include <vector>

#include "decode/card_record.hpp"
#include "language/words.hpp"

namespace torvelin::app::decode_program {

struct CatalogueEntry {
    std::string file;
    decode::CardRecord record;
};

// The catalogue's columns for people, as the table heads them, and one card's row (the file's
// name made visible), in the words given: a figure that does not apply is "-", one not known "?".
constexpr std::size_t catalogue_column_count = 6;
using CatalogueRow = std::array<std::string, catalogue_column_count>;
CatalogueRow catalogue_heading(language::Words words);
CatalogueRow catalogue_row(const CatalogueEntry& entry, language::Words words);

// One row per card under a heading, the columns aligned for people: file, kind, face value,
// units left, used up, checks, in the words given.
std::string catalogue_table(const std::vector<CatalogueEntry>& entries, language::Words words);

// The same columns as comma-separated values with a heading row, for a spreadsheet; a figure
// that is not known is an empty cell. Its names and values are English whatever the user's
// language: a spreadsheet's formulas and scripts match them.
std::string catalogue_csv(const std::vector<CatalogueEntry>& entries);

}  // namespace torvelin::app::decode_program
