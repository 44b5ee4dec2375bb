#pragma once

#include <cstdint>

namespace torvelin::runtime {

class Services;

// The steps of the program's end, as the lifecycle takes them; it decides their order by the way
// the dialogue left. The run time's services stay behind it.
class Termination {
public:
    explicit Termination(Services& services) : services_(services) {}

    // The error path once the failing call is known: the statement in progress is ended and the
    // report written, naming that call.
    void report_error(std::uint16_t message_id);
    // The break stop: the type-ahead emptied, then the break report.
    void report_break();
    // Closes every open file; a failing close raises its run-time error, and the file has left
    // the table by then.
    void close_all_files();
    // The key wait, when the report shown (if any) and the standard handles call for one.
    void key_wait_if_due();
    // The screen state of the start, brought to the terminal.
    void hand_back_screen();
    // The exit status after the report shown, if any.
    int exit_status() const;

private:
    Services& services_;
};

}  // namespace torvelin::runtime
