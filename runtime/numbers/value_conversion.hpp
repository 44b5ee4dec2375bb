#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/common/text.hpp"

namespace torvelin::runtime {

// The target types an input request can name for its variables.
enum class TargetType : std::uint8_t { text = 3, single = 4 };

using Value = std::variant<float, Text>;

// What one accepted line gives: every value in target order, a line that does not fit the
// request, or the message id of the run-time error its conversion raised.
struct Conversion {
    enum class Outcome { fits, does_not_fit, error };
    Outcome outcome = Outcome::does_not_fit;
    std::vector<Value> values;     // only when it fits
    std::uint16_t message_id = 0;  // only for an error
};

// Reads the line from its first byte, one item per target. Never throws a run-time error: a
// failure is an outcome, and nothing of a partial result remains.
Conversion convert_line(std::string_view line, std::span<const TargetType> targets);

}  // namespace torvelin::runtime
