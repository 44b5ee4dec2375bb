#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace torvelin::app::decode_program {

// A JSON value whose object keys keep the order in which they were put in.
using Json = nlohmann::ordered_json;

// The value on one line, without blanks, its strings as json_string writes them. (The library's
// own writer would pass a file name's bytes that are not UTF-8 on as they are, or refuse them.)
std::string json_text(const Json& value);

// A figure that may not be known: null when it is not.
template <typename T>
Json json_optional(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// The text as a JSON string, quotes included. File names are bytes: a byte that is not part of
// valid UTF-8 becomes U+FFFD, so the output is always valid JSON.
std::string json_string(std::string_view text);

}  // namespace torvelin::app::decode_program
