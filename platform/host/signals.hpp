#pragma once

#include <csignal>
#include <iterator>

namespace torvelin::platform {

// What the host's signals ask of the program. Handlers only set these; the dialogue's thread acts
// on them at the keyboard-event check, and the display at its next present().
struct SignalFlags {
    volatile std::sig_atomic_t break_requested = 0;        // SIGINT: Break
    volatile std::sig_atomic_t termination_requested = 0;  // SIGTERM, SIGHUP
    volatile std::sig_atomic_t resize_pending = 0;         // SIGWINCH
};

// The one object that signal handlers may touch.
SignalFlags& signal_flags();

// Installs the program's handlers (SIGPIPE and SIGXFSZ ignored, so that a failed write is an
// ordinary write failure) and gives the previous ones back when destroyed.
class SignalHandlers {
public:
    SignalHandlers();
    ~SignalHandlers();
    SignalHandlers(const SignalHandlers&) = delete;
    SignalHandlers& operator=(const SignalHandlers&) = delete;

private:
    static constexpr int handled[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGPIPE, SIGXFSZ};
    struct sigaction previous_[std::size(handled)];
};

}  // namespace torvelin::platform
