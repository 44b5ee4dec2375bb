#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/decode_program/catalogue.hpp"

namespace torvelin::app::decode_program {

// One HTML page for a collection, whole in itself (no outside file, script or font), readable
// offline and printable: a summary of the cards by kind and face value and how many are sound,
// the legend of the pictures, then one row per card in the catalogue's order with its picture
// and its catalogue columns, in the words given. The files that could not be read are counted
// in the summary.
std::string collection_page_html(const std::vector<CatalogueEntry>& entries,
                                 std::size_t unreadable_files, language::Words words);

}  // namespace torvelin::app::decode_program
