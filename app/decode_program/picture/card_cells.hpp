#pragma once

#include <array>

#include "decode/card_record.hpp"

namespace torvelin::app::decode_program {

// What a cell of the card's picture stands for. Only what the record knows for certain gets a
// meaning; the rest is drawn as not certain, or raw when the card tells nothing of it.
enum class CellKind {
    raw,              // a bit whose meaning this card does not tell
    telling_byte,     // on a card of another kind, the byte that names the kind
    check_bits,       // the count a check byte stores
    fixed_bits,       // the 1 and 11 around the count, not certain
    family,           // byte 2
    value_code,       // byte 12
    not_certain,      // the other fields that are only said to be what they are
    test_bit,         // the first 10 bits of the units area, set at the factory
    unit_used,        // a unit used, within the face value
    unit_left,        // a unit not used yet
    past_face_value,  // a cell of the units area beyond the face value
    used_up_mark,     // byte 32
};

struct Cell {
    CellKind kind;
    bool failed;  // a check word or rule that fails concerns it
};

// The 256 cells in reading order: index 0 is bit 1.
using CardCells = std::array<Cell, decode::card_bit_count>;

CardCells card_cells(const decode::CardRecord& record);

}  // namespace torvelin::app::decode_program
