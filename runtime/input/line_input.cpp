/*
 * Turns an input request into typed values that are then fetched one at a time. begin_input loops
 * over prompt, edit and conversion until a whole line fits the requested types. The values then
 * wait in held_, and each take moves next_held_ on by one, so takes must follow target order.
 * end_of_statement drops whatever was not taken.
 */
#include "runtime/input/line_input.hpp"

#include <utility>

#include "runtime/common/run_time_error.hpp"
#include "runtime/errors/message_catalog.hpp"

namespace torvelin::runtime {

namespace {

constexpr std::uint8_t no_question_mark = 0x01;
constexpr std::uint8_t no_line_end = 0x02;

struct Request {
    std::uint8_t options = 0;
    std::vector<TargetType> targets;
};

Request read_request(std::span<const std::uint8_t> request) {
    if (request.size() < 3) raise_error(Error::illegal_function_call);
    const unsigned count = request[0] | (request[1] << 8);
    // A count of 0 has to fail first, because count - 1 is unsigned and would wrap. Two targets,
    // text then single, arrive as 03 00 00 03 04: count 3, size 3 + 2 = 5.
    if (count < 1 || request.size() != 3 + (count - 1)) raise_error(Error::illegal_function_call);
    Request read;
    read.options = request[2];
    for (const std::uint8_t type : request.subspan(3)) {
        if (type != static_cast<std::uint8_t>(TargetType::text) &&
            type != static_cast<std::uint8_t>(TargetType::single)) {
            raise_error(Error::illegal_function_call);
        }
        read.targets.push_back(static_cast<TargetType>(type));
    }
    return read;
}

}  // namespace

LineInput::LineInput(Screen& screen, KeySource& keys, KeyboardEventCheck& events,
                     std::function<void()> ring_bell, bool input_is_console)
    : screen_(screen),
      editor_(screen, keys, events, std::move(ring_bell), input_is_console),
      input_is_console_(input_is_console) {}

void LineInput::begin_input(const Text& prompt, std::span<const std::uint8_t> request) {
    // Parsed before anything changes, so a malformed request raises its error with the held values
    // intact and no prompt shown.
    const Request read = read_request(request);
    held_.clear();
    next_held_ = 0;
    // Set before the first prompt, so a break thrown out of the editor leaves the statement marked
    // as begun, with nothing held.
    in_statement_ = true;

    for (;;) {
        // Byte by byte and without the fit rule: a long prompt wraps where it stands.
        for (const char byte : prompt) screen_.write_byte(static_cast<std::uint8_t>(byte));
        if ((read.options & no_question_mark) == 0) {
            screen_.write_byte('?');
            screen_.write_byte(' ');
        }
        const Text line = editor_.edit();
        if ((read.options & no_line_end) == 0) write_line_end_after_enter();

        Conversion conversion = convert_line(line, read.targets);
        if (conversion.outcome == Conversion::Outcome::fits) {
            held_ = std::move(conversion.values);
            return;
        }
        write_start_again(conversion);
    }
}

// Standard output gets the line end that ends the accepted line there; the operator typing
// at the console sees the display move on too.
void LineInput::write_line_end_after_enter() {
    screen_.line_end();
    if (!screen_.output_is_console() && input_is_console_) screen_.display_line_end();
}

void LineInput::write_start_again(const Conversion& conversion) {
    // Comes on top of the line end after Enter, which the request may have suppressed.
    screen_.line_end();
    if (conversion.outcome == Conversion::Outcome::error) {
        screen_.write_text(lookup_message(conversion.message_id));
        screen_.line_end();
    }
    screen_.write_text(lookup_message(message::start_again));
    screen_.line_end();
}

const Value& LineInput::next_value() {
    if (next_held_ >= held_.size()) raise_error(Error::illegal_function_call);
    return held_[next_held_++];
}

void LineInput::take_value_as_single(float& variable) {
    // next_value has already moved on when the type is checked: a mismatch uses up the value and
    // leaves the variable unchanged.
    const float* value = std::get_if<float>(&next_value());
    if (value == nullptr) raise_error(Error::type_mismatch);
    variable = *value;
}

void LineInput::take_value_as_text(Text& variable) {
    const Text* value = std::get_if<Text>(&next_value());
    if (value == nullptr) raise_error(Error::type_mismatch);
    variable = *value;
}

bool LineInput::end_of_statement() {
    const bool ended_input = in_statement_;
    // Cleared here, so a second call without a new begin_input returns false.
    in_statement_ = false;
    held_.clear();
    next_held_ = 0;
    return ended_input;
}

}  // namespace torvelin::runtime
