#pragma once

#include "runtime/common/text.hpp"

namespace torvelin::card {

// The dialogue's whole state: every variable is 0 or the empty text at start-up and again after
// every state reset.
struct DialogueVariables {
    float port_address = 0;
    float data_register = 0;
    float status_register = 0;
    runtime::Text file_name;
    runtime::Text answer;
    float sample = 0;
    float line = 0;
    float group = 0;
    float bit = 0;
};

}  // namespace torvelin::card
