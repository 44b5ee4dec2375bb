#pragma once

#include "decode/card_record.hpp"

namespace torvelin::decode {

// What the card image holds; any 256 bits give a record.
CardRecord decode_card(const CardBits& bits);

}  // namespace torvelin::decode
