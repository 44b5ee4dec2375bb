#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "runtime/common/key_source.hpp"
#include "runtime/common/text.hpp"
#include "runtime/input/line_editor.hpp"
#include "runtime/numbers/value_conversion.hpp"
#include "runtime/screen/screen.hpp"

namespace torvelin::runtime {

// The input statement: prompt, line editor, conversion, and the question asked again until a
// line fits. Nothing reaches the dialogue's variables before that.
//
// An input request is the target count plus one (16 bits, low byte first), the option flags
// (bit 0: no "? " after the prompt; bit 1: no line end after Enter) and one type byte per
// target (3 text, 4 single-precision number).
class LineInput {
public:
    LineInput(Screen& screen, KeySource& keys, KeyboardEventCheck& events,
              std::function<void()> ring_bell, bool input_is_console);

    // Returns only with a fitting line, its values held in target order. A malformed request
    // raises error 5.
    void begin_input(const Text& prompt, std::span<const std::uint8_t> request);
    // Store the next held value; a take past the held values raises error 5, a take of the
    // wrong type error 13.
    void take_value_as_single(float& variable);
    void take_value_as_text(Text& variable);
    // Releases the held values. True when it ended an input statement, which leaves the output
    // channel alone.
    bool end_of_statement();

private:
    const Value& next_value();
    void write_line_end_after_enter();
    void write_start_again(const Conversion& conversion);

    Screen& screen_;
    LineEditor editor_;
    const bool input_is_console_;

    bool in_statement_ = false;
    std::vector<Value> held_;
    std::size_t next_held_ = 0;
};

}  // namespace torvelin::runtime
