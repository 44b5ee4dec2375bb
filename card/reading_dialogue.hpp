#pragma once

#include "card/card_link.hpp"
#include "runtime/runtime.hpp"

namespace torvelin::card {

// The program's main loop: the title, file and read screens, card after card. It never returns:
// it leaves through the program end, the break stop or a run-time error.
[[noreturn]] void run_reading_dialogue(runtime::Runtime& rt, CardLink& link);

}  // namespace torvelin::card
