#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/host/signals.hpp"
#include "platform/host/standard_handles.hpp"
#include "runtime/common/key_source.hpp"
#include "runtime/common/text.hpp"
#include "runtime/errors/report_output.hpp"

namespace torvelin::runtime {

// Where a failing call returns to in the dialogue's code: the place an error report names.
struct ErrorAddress {
    std::uint16_t segment;
    std::uint16_t offset;
    friend bool operator==(const ErrorAddress&, const ErrorAddress&) = default;
};

// This host loads no program at a segment. The reports show this one value in every run, so a
// failing call always reads the same and only the offset tells the calls apart.
inline constexpr std::uint16_t dialogue_code_segment = 0x1C4E;

// The module name that the error report shows, eight bytes as they stand.
inline constexpr std::string_view dialogue_module_name = "TORVELIN";

// "SSSS:OOOO": four capital hexadecimal digits each, leading zeros kept.
Text format_error_address(ErrorAddress address);

// The start-up failure form: a line end, the text, a line end.
Text startup_failure_text(std::uint16_t message_id);

// The bytes of the report for the id, in the form its range calls for:
// - an error number's id and 9000h-93FFh: a line end, the text, " dans ", "ligne ",
//   "Pas de numéro de ligne dans ", "module ", the module name, " à l'adresse ", the address and
//   a line end (the dialogue carries no line numbers, so all three pieces always stand in a row);
// - 9400h-97FFh: the same without " dans ", "ligne " and the 9400h text;
// - 9800h and above: the start-up failure form; no address.
Text error_report_text(std::uint16_t message_id, ErrorAddress address);

// Whether the termination writes the key wait: only after an error report or the break report
// (a run-time status below 9800h), and only when neither standard input nor standard output is
// redirected.
bool key_wait_due(std::optional<std::uint16_t> run_time_status,
                  const platform::StandardHandles& handles);

// The exit status the program returns with: 255 after a report of the R6000 family, 0 after
// every other ending.
int exit_status_after(std::optional<std::uint16_t> run_time_status);

// The reports and the key wait, written through the console output. The lifecycle decides when
// each is due and sets the run-time status; these only write.
class ErrorReports {
public:
    // The pause the key wait makes before it empties the type-ahead buffer, so that keys still
    // being typed as the report appears are dropped with it instead of ending the wait.
    static constexpr std::chrono::milliseconds default_key_wait_pause{150};

    ErrorReports(ReportOutput& output, const platform::SignalFlags& signals,
                 std::chrono::milliseconds key_wait_pause = default_key_wait_pause);

    // The catalog text of the id, byte for byte.
    void write_message(std::uint16_t message_id);
    // The report for a raised error or failure, in the form its id calls for.
    void write_error_report(std::uint16_t message_id, ErrorAddress address);
    // "*Rupture*" where the console's cursor stands, no line end before or after it: the key
    // wait's leading line end ends the row.
    void write_break_report();

    // A line end, "Appuyez sur une touche pour retourner au système", the pause, the type-ahead
    // emptied, one key waited for and read (it is not shown), a line end. Break and pause keys
    // pressed meanwhile are the keyboard hook's and do not end the wait; a host termination
    // request does.
    void key_wait(KeySource& keys);

private:
    ReportOutput& output_;
    const platform::SignalFlags& signals_;
    std::chrono::milliseconds key_wait_pause_;
};

}  // namespace torvelin::runtime
