#include "platform/host/signals.hpp"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <span>
#include <system_error>

#include "platform/crash_call.hpp"
#include "platform/host/terminal_handover.hpp"

namespace torvelin::platform {
namespace {

SignalFlags flags;
std::atomic<int> wake_read{-1};
std::atomic<int> wake_write{-1};
std::atomic<int> read_wake{-1};
static_assert(std::atomic<int>::is_always_lock_free);

// A full pipe already holds a wake, so a write that finds it full is dropped; so is one to a
// counter that nobody emptied for 2^64-1 wakes.
void wake_threads() {
    const int saved = errno;
    if (const int fd = wake_write.load(); fd >= 0) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
    }
    if (const int fd = read_wake.load(); fd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(fd, &one, sizeof one);
    }
    errno = saved;
}

constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};
constexpr int ignored_signals[] = {SIGPIPE, SIGXFSZ};
// The signals whose default would end the process and that the program has no other use for:
// each ends it as SIGTERM does, so that the files are written and the terminal given back. The
// real-time signals are added to these.
constexpr int terminating_signals[] = {SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM,  SIGVTALRM,
                                       SIGPROF, SIGIO,  SIGPWR,  SIGXCPU, SIGSTKFLT};
constexpr int own_signals[] = {SIGINT, SIGQUIT, SIGWINCH, SIGTSTP, SIGCONT};

bool listed(int number, std::span<const int> numbers) {
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

bool is_terminating(int number) {
    return listed(number, terminating_signals) || (number >= SIGRTMIN && number <= SIGRTMAX);
}

bool is_handled(int number) {
    return is_terminating(number) || listed(number, crash_signals) ||
           listed(number, ignored_signals) || listed(number, own_signals);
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
            if (!is_terminating(number)) return;
            flags.termination_requested = true;
            break;
    }
    wake_threads();
}

// Runs once (the handler is reset as it is entered) and not masked, so that the raise ends the
// process at once, by the default action. The card goes unpowered first: it is the one thing
// here that can do harm when left.
extern "C" void on_fatal_signal(int number) {
    make_crash_call();
    give_terminal_back();
    raise(number);
}

}  // namespace

SignalFlags& signal_flags() {
    return flags;
}

int signal_wake_fd() {
    return wake_read.load();
}

int signal_read_wake_fd() {
    return read_wake.load();
}

void drain_signal_wakes() {
    const int fd = wake_read.load();
    char bytes[64];
    while (fd >= 0 && read(fd, bytes, sizeof bytes) > 0) {
    }
}

SignalHandlers::SignalHandlers() {
    int wake[2];
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::system_error(errno, std::generic_category(), "making the signals' wake pipe");
    }
    const int counter = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (counter < 0) {
        const int error = errno;
        close(wake[0]);
        close(wake[1]);
        throw std::system_error(error, std::generic_category(), "making the signals' read wake");
    }
    wake_read = wake[0];
    wake_write = wake[1];
    read_wake = counter;
    for (int number = 1; number < NSIG; ++number) {
        if (!is_handled(number)) continue;
        struct sigaction action {};
        sigemptyset(&action.sa_mask);
        if (listed(number, ignored_signals)) {
            action.sa_handler = SIG_IGN;
        } else if (listed(number, crash_signals)) {
            action.sa_handler = on_fatal_signal;
            action.sa_flags = SA_RESETHAND | SA_NODEFER;
        } else {
            action.sa_handler = on_signal;
        }
        installed_[number] = sigaction(number, &action, &previous_[number]) == 0;
    }
}

SignalHandlers::~SignalHandlers() {
    for (int number = 1; number < NSIG; ++number)
        if (installed_[number]) sigaction(number, &previous_[number], nullptr);
    close(wake_read.exchange(-1));
    close(wake_write.exchange(-1));
    close(read_wake.exchange(-1));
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
