/*
 * Builds the texts of the reports from catalog pieces and writes them through the console output.
 * The id's range decides the form of a report, and the same ranges decide whether the key wait
 * follows and which exit status is returned. The text builders keep no state; the class adds only
 * the output, the termination flag and the pause.
 */
#include "runtime/errors/error_report.hpp"

#include <thread>

#include "encoding/hex_digits.hpp"
#include "runtime/errors/message_catalog.hpp"

namespace torvelin::runtime {
namespace {

constexpr std::uint16_t short_form_first = 0x9400;
constexpr std::uint16_t startup_form_first = 0x9800;
constexpr std::uint16_t r6000_family_last = 0x9AFF;
constexpr std::string_view line_end = "\r\n";

void append_hex4(Text& out, std::uint16_t value) {
    // Takes the highest digit first: 1C4Eh gives 1, C, 4 and E at shifts 12, 8, 4 and 0.
    for (int shift = 12; shift >= 0; shift -= 4)
        out += encoding::hex_digits[(value >> shift) & 0xF];
}

}  // namespace

Text format_error_address(ErrorAddress address) {
    Text text;
    append_hex4(text, address.segment);
    text += ':';
    append_hex4(text, address.offset);
    return text;
}

Text startup_failure_text(std::uint16_t message_id) {
    return Text(line_end).append(lookup_message(message_id)).append(line_end);
}

Text error_report_text(std::uint16_t message_id, ErrorAddress address) {
    // This range must be tested first, or 9800h and above would get the module name and an
    // address.
    if (message_id >= startup_form_first) return startup_failure_text(message_id);
    Text report(line_end);
    report += lookup_message(message_id);
    if (message_id < short_form_first) {
        report += lookup_message(message::in);
        report += lookup_message(message::line);
        report += lookup_message(message::no_line_number);
    }
    report += lookup_message(message::module);
    report += dialogue_module_name;
    report += lookup_message(message::at_address);
    report += format_error_address(address);
    return report.append(line_end);
}

bool key_wait_due(std::optional<std::uint16_t> run_time_status,
                  const platform::StandardHandles& handles) {
    return run_time_status && *run_time_status < startup_form_first && handles.input_is_console() &&
           handles.output_is_console();
}

int exit_status_after(std::optional<std::uint16_t> run_time_status) {
    // Both bounds are inclusive: 9AFFh gives 255, 9B00h gives 0, as does an empty status.
    const bool r6000_family = run_time_status && *run_time_status >= message::r6000_family &&
                              *run_time_status <= r6000_family_last;
    return r6000_family ? 255 : 0;
}

// The output and the signal flags are held by reference, so both must outlive this object.
ErrorReports::ErrorReports(ReportOutput& output, const platform::SignalFlags& signals,
                           std::chrono::milliseconds key_wait_pause)
    : output_(output), signals_(signals), key_wait_pause_(key_wait_pause) {}

void ErrorReports::write_message(std::uint16_t message_id) {
    output_.write_text(lookup_message(message_id));
}

void ErrorReports::write_error_report(std::uint16_t message_id, ErrorAddress address) {
    output_.write_text(error_report_text(message_id, address));
}

void ErrorReports::write_break_report() {
    write_message(message::break_stop);
}

void ErrorReports::key_wait(KeySource& keys) {
    output_.line_end();
    write_message(message::press_a_key);
    output_.present();
    std::this_thread::sleep_for(key_wait_pause_);
    keys.empty_type_ahead();
    // The wait can also end on a termination request with no key there. Asking key_waiting() first
    // keeps read_key() within its precondition, and the loop then tests the flag again. A request
    // already made skips the wait, but the closing line end is still written.
    while (!signals_.termination_requested) {
        keys.wait_for_key();
        if (keys.key_waiting()) {
            keys.read_key();
            break;
        }
    }
    output_.line_end();
}

}  // namespace torvelin::runtime
