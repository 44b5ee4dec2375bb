#include "runtime/lifecycle.hpp"

#include <exception>

#include "runtime/errors/message_catalog.hpp"
#include "runtime/run_time_error.hpp"
#include "runtime/services.hpp"

namespace torvelin::runtime {

namespace {

// The error path after the failing call has been found: the statement in progress is ended and
// the report written.
void report_error(Services& services, std::uint16_t message_id) {
    services.run_time_status = message_id;
    if (!services.input.end_of_statement()) services.channel.reset();
    services.reports.write_error_report(message_id, services.failing_call());
}

// Close-all of the program end. A failure here raises a second error whose report follows the
// first and names the same call; the failing file has left the table by then, so the next
// round goes on with the others.
void close_all_files(Services& services) {
    for (;;) {
        try {
            services.files.close_all();
            return;
        } catch (const RunTimeError& error) {
            report_error(services, error.message_id);
        }
    }
}

enum class WayOut { program_end, report, host_termination, host_failure };

}  // namespace

ProgramOutcome run_program(Runtime& runtime, const std::function<void()>& dialogue) {
    Services& services = runtime.services();
    ProgramOutcome outcome;
    WayOut way_out = WayOut::program_end;
    try {
        dialogue();
    } catch (const ProgramEnd&) {
    } catch (const RunTimeError& error) {
        report_error(services, error.message_id);
        way_out = WayOut::report;
    } catch (const BreakStop&) {
        services.keys.empty_type_ahead();
        services.run_time_status = message::break_stop;
        services.reports.write_break_report();
        way_out = WayOut::report;
    } catch (const HostTermination&) {
        way_out = WayOut::host_termination;
    } catch (const std::exception& failure) {
        outcome.host_failure = failure.what();
        way_out = WayOut::host_failure;
    } catch (...) {
        // Whatever else unwinds out of the dialogue is a fault of the program: the files and
        // the terminal must be given back all the same.
        outcome.host_failure = "unexpected failure of the program";
        way_out = WayOut::host_failure;
    }

    close_all_files(services);
    if (way_out != WayOut::host_termination && way_out != WayOut::host_failure &&
        key_wait_due(services.run_time_status, services.handles)) {
        services.reports.key_wait(services.keys);
    }
    services.screen.restore_state();
    services.display.present();
    outcome.exit_status =
        way_out == WayOut::host_failure ? 2 : exit_status_after(services.run_time_status);
    return outcome;
}

}  // namespace torvelin::runtime
