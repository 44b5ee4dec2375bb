#include "platform/host/signals.hpp"

#include <sys/resource.h>

#include <cerrno>
#include <iterator>

#include "platform/host/terminal_handover.hpp"

namespace torvelin::platform {
namespace {

SignalFlags flags;

bool is_fatal(int number) {
    return number == SIGSEGV || number == SIGBUS || number == SIGFPE || number == SIGILL ||
           number == SIGABRT;
}

void unblock(int number) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, number);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// The shell's stop: the terminal goes back to the shell, the process stops by the default action
// of the same signal (so that the shell sees the stop it asked for), and once it continues the
// program's handler is there again and the terminal is the program's. A process that the stop
// does not stop (its group has no shell left to continue it) takes the terminal again at once.
void stop_for_the_shell() {
    const int saved_errno = errno;
    give_terminal_back();
    struct sigaction stop {};
    sigemptyset(&stop.sa_mask);
    stop.sa_handler = SIG_DFL;
    struct sigaction ours {};
    sigaction(SIGTSTP, &stop, &ours);
    raise(SIGTSTP);
    unblock(SIGTSTP);
    sigaction(SIGTSTP, &ours, nullptr);
    take_terminal_again();
    flags.resize_pending = true;
    errno = saved_errno;
}

extern "C" void on_signal(int number) {
    switch (number) {
        case SIGINT:
            flags.break_requested = true;
            break;
        case SIGQUIT:
            flags.quit_requested = true;
            flags.termination_requested = true;
            break;
        case SIGTERM:
        case SIGHUP:
            flags.termination_requested = true;
            break;
        case SIGWINCH:
            flags.resize_pending = true;
            break;
        case SIGTSTP:
            stop_for_the_shell();
            break;
        case SIGCONT:
            take_terminal_again();
            flags.resize_pending = true;
            break;
        default:
            break;
    }
}

// Runs once (the handler is reset as it is entered) and not masked, so that the raise ends the
// process at once, by the default action.
extern "C" void on_fatal_signal(int number) {
    give_terminal_back();
    raise(number);
}

}  // namespace

SignalFlags& signal_flags() {
    return flags;
}

SignalHandlers::SignalHandlers() {
    for (std::size_t i = 0; i < std::size(handled); ++i) {
        const int number = handled[i];
        struct sigaction action {};
        sigemptyset(&action.sa_mask);
        if (number == SIGPIPE || number == SIGXFSZ) {
            action.sa_handler = SIG_IGN;
        } else if (is_fatal(number)) {
            action.sa_handler = on_fatal_signal;
            action.sa_flags = SA_RESETHAND | SA_NODEFER;
        } else {
            action.sa_handler = on_signal;
        }
        sigaction(number, &action, &previous_[i]);
    }
}

SignalHandlers::~SignalHandlers() {
    for (std::size_t i = 0; i < std::size(handled); ++i)
        sigaction(handled[i], &previous_[i], nullptr);
}

void end_by_signal(int number) {
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = SIG_DFL;
    sigaction(number, &action, nullptr);
    unblock(number);
    raise(number);
}

}  // namespace torvelin::platform
