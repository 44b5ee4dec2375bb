#pragma once

#include <string>
#include <vector>

#include "app/decode_program/read_comparison.hpp"
#include "decode/card_record.hpp"
#include "language/words.hpp"

namespace torvelin::app::decode_program {

// The card's 256 bits drawn in the dump's layout, eight lines of eight groups of four cells, each
// cell showing its bit and drawn by what it stands for (card_cells), with the card's title, what
// fails, and a legend. The same record always gives the same bytes.

struct PictureParts {
    std::string caption;              // the line under the title: the file, as it may be shown
    std::vector<int> differing_bits;  // bits marked as differing from another read
    bool legend = true;
};

// SVG elements drawn from (0, 0), for a document or a page that holds picture_style() and
// picture_patterns(); its size in pixels.
struct Picture {
    std::string elements;
    int width;
    int height;
};
Picture card_picture(const decode::CardRecord& record, const PictureParts& parts,
                     language::Words words);
// What a legend explains: the cells of French first-generation cards, of cards of other kinds,
// and the mark of bits that differ between two reads.
struct LegendContents {
    bool first_generation;
    bool other_kind;
    bool differences;
};
// The legend alone, for a page that draws it once above its pictures.
Picture picture_legend(const LegendContents& contents, language::Words words);

// The cells' look as CSS rules, and the patterns they fill with, shared by every picture.
std::string picture_style();
std::string picture_patterns();

// A standalone SVG document: the card read from the file, in the words given.
std::string card_picture_svg(const std::string& file, const decode::CardRecord& record,
                             language::Words words);
// Both reads side by side, the bits that differ marked on each.
std::string comparison_picture_svg(const ComparedRead& first, const ComparedRead& second,
                                   language::Words words);

}  // namespace torvelin::app::decode_program
