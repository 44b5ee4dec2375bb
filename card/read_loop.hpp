#pragma once

#include <cstdint>

#include "card/card_link.hpp"
#include "card/dialogue_variables.hpp"
#include "runtime/runtime.hpp"

namespace torvelin::card {

// The number the dialogue opens the card's dump file under.
inline constexpr std::int16_t dump_file = 1;

// The read loop: 8 lines of 8 groups of 4 bits, each bit read from the card and its token sent
// first to the dump file, then to the screen. Returns how many of the bits read 1.
int run_read_loop(runtime::Runtime& rt, CardLink& link, DialogueVariables& v);

}  // namespace torvelin::card
