#pragma once

#include <functional>
#include <string>

#include "runtime/runtime.hpp"

namespace torvelin::runtime {

// How the program ended, for the program's entry: the exit status, and for a failure of the
// host itself (not a run-time error: a port that vanished, a fault of the program) the message
// to write on standard error once the terminal has been given back.
struct ProgramOutcome {
    int exit_status = 0;
    std::string host_failure;
};

// Runs the dialogue from the start-up's last steps to the termination sequence: whatever way it
// leaves (the program end, the break stop, a run-time error, a termination signal), every open
// file is written and closed, the report and the key wait are shown where they are due, and the
// screen state is restored.
ProgramOutcome run_program(Runtime& runtime, const std::function<void()>& dialogue);

}  // namespace torvelin::runtime
