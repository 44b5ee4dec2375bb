#pragma once

#include <atomic>
#include <csignal>
#include <iterator>

namespace torvelin::platform {

// What the host's signals ask of the program. Handlers only set these (the input thread also
// sets termination_requested when the terminal hangs up); the dialogue's thread acts on them at
// the keyboard-event check, and the display at its next present(). Lock-free atomics, since a
// signal handler may touch nothing else and two threads read and write them.
struct SignalFlags {
    std::atomic<bool> break_requested{false};        // SIGINT: Break
    std::atomic<bool> termination_requested{false};  // SIGTERM, SIGHUP
    std::atomic<bool> resize_pending{false};         // SIGWINCH
};
static_assert(std::atomic<bool>::is_always_lock_free);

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
