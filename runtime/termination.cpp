/*
 * Carries out the steps of the program's end by calls on the services. The error and break paths
 * store run_time_status, which key_wait_if_due() and exit_status() read later.
 */
#include "runtime/termination.hpp"

#include "runtime/errors/message_catalog.hpp"
#include "runtime/services.hpp"

namespace torvelin::runtime {

void Termination::report_error(std::uint16_t message_id) {
    // Stored first, so that the status stands even if ending the statement raises an error of its
    // own, as a failing flush may.
    services_.run_time_status = message_id;
    if (!services_.input.end_of_statement()) services_.channel.reset();
    services_.reports.write_error_report(message_id, services_.failing_call());
}

void Termination::report_break() {
    services_.keys.empty_type_ahead();
    services_.run_time_status = message::break_stop;
    services_.reports.write_break_report();
}

void Termination::close_all_files() {
    services_.files.close_all();
}

void Termination::key_wait_if_due() {
    if (key_wait_due(services_.run_time_status, services_.handles))
        services_.reports.key_wait(services_.keys);
}

void Termination::hand_back_screen() {
    services_.screen.restore_state();
    services_.display.present();
}

int Termination::exit_status() const {
    return exit_status_after(services_.run_time_status);
}

}  // namespace torvelin::runtime
