#pragma once

#include <atomic>
#include <csignal>

namespace torvelin::platform {

// What the host's signals ask of the program. Handlers only set these (the input thread also
// sets termination_requested when the terminal hangs up); the dialogue's thread acts on them at
// the keyboard-event check, and the display at its next present(). Lock-free atomics, since a
// signal handler may touch nothing else and two threads read and write them.
struct SignalFlags {
    std::atomic<bool> break_requested{false};  // SIGINT: Break
    // SIGTERM, SIGHUP, SIGQUIT and every other signal that would end the process by default
    std::atomic<bool> termination_requested{false};
    std::atomic<bool> quit_requested{false};  // SIGQUIT: end by it once clean
    // SIGWINCH, SIGCONT: what the terminal shows is no longer known (its size changed, or the
    // shell drew on it while the program was stopped).
    std::atomic<bool> resize_pending{false};
};
static_assert(std::atomic<bool>::is_always_lock_free);

// The one object that signal handlers may touch.
SignalFlags& signal_flags();

// A handler can wake no waiting thread but through a file: each handled signal writes a byte to
// a pipe, whose read end a thread that polls (the input thread) watches. -1 while no handlers are
// installed.
int signal_wake_fd();
// Empties that pipe, once the thread it woke has seen it.
void drain_signal_wakes();
// A signal interrupts only the thread it is delivered to: a read asleep on one thread while the
// input thread takes the signal would sleep on. So each handled signal also adds one to this
// event counter, which such a read watches beside its input and empties before it looks at the
// flags (one such reader at a time). -1 while no handlers are installed.
int signal_read_wake_fd();

// Installs the program's handlers, and the pipe they wake threads through, and gives the previous
// ones back when destroyed. SIGPIPE and SIGXFSZ are ignored, so that a failed write is an
// ordinary write failure. A stop gives the terminal back before the process stops and a continue
// takes it again; a crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP) makes the
// reader's crash call, gives the terminal back, then takes its default action. Every other
// signal whose default would end the process (SIGUSR1, SIGALRM, the real-time signals, ...) asks
// for the termination, as SIGTERM does. Throws std::system_error when the pipe or the counter
// cannot be made.
class SignalHandlers {
public:
    SignalHandlers();
    ~SignalHandlers();
    SignalHandlers(const SignalHandlers&) = delete;
    SignalHandlers& operator=(const SignalHandlers&) = delete;

private:
    struct sigaction previous_[NSIG];
    bool installed_[NSIG]{};
};

// Ends the process by the signal's default action, without a core dump: what the program had to
// write is written by then. Used after a SIGQUIT, so that whoever started the program learns how
// it ended. Returns only if the signal did not end the process.
void end_by_signal(int number);

}  // namespace torvelin::platform
