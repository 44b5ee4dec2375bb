#pragma once

#include <string>
#include <string_view>

namespace torvelin::app::decode_program {

// The text as a JSON string, quotes included. File names are bytes: a byte that is not part of
// valid UTF-8 becomes U+FFFD, so the output is always valid JSON.
std::string json_string(std::string_view text);

}  // namespace torvelin::app::decode_program
