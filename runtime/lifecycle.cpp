#include "runtime/lifecycle.hpp"

#include <exception>
#include <string>

#include "language/words.hpp"
#include "platform/interrupted_calls.hpp"
#include "runtime/common/run_time_error.hpp"
#include "runtime/termination.hpp"

namespace torvelin::runtime {

// Said on standard error, in the user's language.
using language::in_users_language::words;

namespace {

// Close-all of the program end. A failure here raises a second error whose report follows the
// first and names the same call; the failing file has left the table by then, so the next
// round goes on with the others. A failure of the host (a file that lost its name) is kept for
// the outcome, the first one only.
void close_all_files(Termination& end, std::string& host_failure) {
    for (;;) {
        try {
            end.close_all_files();
            return;
        } catch (const RunTimeError& error) {
            end.report_error(error.message_id);
        } catch (const platform::CallEndedByTermination&) {
            // That file's bytes could not be written before the end: the others still are.
        } catch (const std::exception& failure) {
            if (host_failure.empty()) host_failure = failure.what();
        }
    }
}

enum class WayOut { program_end, report, host_termination, host_failure };

}  // namespace

ProgramOutcome run_program(Runtime& runtime, const std::function<void()>& dialogue) {
    Termination end = runtime.termination();
    ProgramOutcome outcome;
    WayOut way_out = WayOut::program_end;
    try {
        dialogue();
    } catch (const ProgramEnd&) {
    } catch (const RunTimeError& error) {
        end.report_error(error.message_id);
        way_out = WayOut::report;
    } catch (const BreakStop&) {
        end.report_break();
        way_out = WayOut::report;
    } catch (const HostTermination&) {
        way_out = WayOut::host_termination;
    } catch (const platform::CallEndedByTermination&) {
        way_out = WayOut::host_termination;
    } catch (const std::exception& failure) {
        outcome.host_failure = failure.what();
        way_out = WayOut::host_failure;
    } catch (...) {
        // Whatever else unwinds out of the dialogue is a fault of the program: the files and
        // the terminal must be given back all the same.
        outcome.host_failure = words("unexpected failure of the program");
        way_out = WayOut::host_failure;
    }

    close_all_files(end, outcome.host_failure);
    if (!outcome.host_failure.empty()) way_out = WayOut::host_failure;
    if (way_out != WayOut::host_termination && way_out != WayOut::host_failure)
        end.key_wait_if_due();
    end.hand_back_screen();
    outcome.exit_status = way_out == WayOut::host_failure ? 2 : end.exit_status();
    return outcome;
}

}  // namespace torvelin::runtime
