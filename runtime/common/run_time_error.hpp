#pragma once

#include <cstdint>

namespace torvelin::runtime {

// The run-time errors of the message catalog, by the number that the error report shows.
enum class Error : std::uint8_t {
    syntax_error = 2,
    return_without_gosub = 3,
    out_of_data = 4,
    illegal_function_call = 5,
    overflow = 6,
    out_of_memory = 7,
    subscript_out_of_range = 9,
    duplicate_definition = 10,
    division_by_zero = 11,
    type_mismatch = 13,
    out_of_string_space = 14,
    string_formula_too_complex = 16,
    no_resume = 19,
    resume_without_error = 20,
    device_timeout = 24,
    device_fault = 25,
    out_of_paper = 27,
    case_else_expected = 39,
    variable_required = 40,
    field_overflow = 50,
    internal_error = 51,
    bad_file_name_or_number = 52,
    file_not_found = 53,
    bad_file_mode = 54,
    file_already_open = 55,
    field_statement_active = 56,
    device_io_error = 57,
    file_already_exists = 58,
    bad_record_length = 59,
    disk_full = 61,
    input_past_end = 62,
    bad_record_number = 63,
    bad_file_name = 64,
    too_many_files = 67,
    device_unavailable = 68,
    communication_buffer_overflow = 69,
    permission_denied = 70,
    disk_not_ready = 71,
    disk_media_error = 72,
    advanced_feature_unavailable = 73,
    rename_across_disks = 74,
    path_file_access_error = 75,
    path_not_found = 76,
};

// The catalog's message id of a run-time error: 1000h + its number.
constexpr std::uint16_t error_message_id(Error error) {
    return static_cast<std::uint16_t>(0x1000 + static_cast<int>(error));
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

[[noreturn]] inline void raise_error(Error error) {
    throw RunTimeError{error_message_id(error)};
}

[[noreturn]] inline void raise_failure(std::uint16_t message_id) {
    throw RunTimeError{message_id};
}

}  // namespace torvelin::runtime
