#pragma once

#include <cstdint>

namespace torvelin::runtime {

// The message id of run-time error n.
constexpr std::uint16_t error_message_id(int error_number) {
    return static_cast<std::uint16_t>(0x1000 + error_number);
}

// Thrown by raise_error / raise_failure. Only the input service catches it (around the conversion
// of an accepted line); everywhere else it unwinds to the program's entry, which runs the error
// path.
struct RunTimeError {
    std::uint16_t message_id;
};

// Ways out of the dialogue that are not errors; each unwinds to the program's entry, which runs the
// termination sequence. Nothing calls exit() in the middle of the program.
struct ProgramEnd {};  // the program end: nothing more is written
// Break noted by the keyboard-event check, or the break code reaching the editor as a key.
struct BreakStop {
    // The terminal's Ctrl+C key, noted by the hook: at an input, "*Rupture*" follows the typed
    // text as it does after the break code; a break from outside (SIGINT) leaves it where the
    // cursor was shown.
    bool typed_at_the_keyboard = false;
};
struct HostTermination {};  // SIGTERM or SIGHUP: the termination without the key wait

[[noreturn]] inline void raise_error(int error_number) {
    throw RunTimeError{error_message_id(error_number)};
}

[[noreturn]] inline void raise_failure(std::uint16_t message_id) {
    throw RunTimeError{message_id};
}

}  // namespace torvelin::runtime
