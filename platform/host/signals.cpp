#include "platform/host/signals.hpp"

#include <iterator>

namespace torvelin::platform {
namespace {

SignalFlags flags;

extern "C" void on_signal(int number) {
    switch (number) {
        case SIGINT:
            flags.break_requested = true;
            break;
        case SIGTERM:
        case SIGHUP:
            flags.termination_requested = true;
            break;
        case SIGWINCH:
            flags.resize_pending = true;
            break;
        default:
            break;
    }
}

}  // namespace

SignalFlags& signal_flags() {
    return flags;
}

SignalHandlers::SignalHandlers() {
    for (std::size_t i = 0; i < std::size(handled); ++i) {
        struct sigaction action {};
        sigemptyset(&action.sa_mask);
        bool ignored = handled[i] == SIGPIPE || handled[i] == SIGXFSZ;
        action.sa_handler = ignored ? SIG_IGN : on_signal;
        sigaction(handled[i], &action, &previous_[i]);
    }
}

SignalHandlers::~SignalHandlers() {
    for (std::size_t i = 0; i < std::size(handled); ++i)
        sigaction(handled[i], &previous_[i], nullptr);
}

}  // namespace torvelin::platform
