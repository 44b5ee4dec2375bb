#include "platform/host/host_standard_handles.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host/signals.hpp"

namespace torvelin::platform {

HostStandardHandles::HostStandardHandles()
    : input_is_console_(isatty(STDIN_FILENO) == 1),
      output_is_console_(isatty(STDOUT_FILENO) == 1) {}

HostStandardHandles::~HostStandardHandles() {
    flush_output();
    give_back_unread_input();
}

void HostStandardHandles::flush_output() {
    // The console output gives no result to test: what a failed write held is dropped, as each
    // byte of it would be.
    std::size_t sent = 0;
    while (sent < output_held_) {
        // A reader that never reads must not keep a termination waiting: once one is asked for,
        // the bytes go only where there is room for them at once. The buffer is no larger than
        // what a pipe with room takes whole.
        if (signal_flags().termination_requested && !output_has_room()) break;
        const ssize_t written = ::write(STDOUT_FILENO, output_.data() + sent, output_held_ - sent);
        if (written > 0) {
            sent += static_cast<std::size_t>(written);
        } else if (written == 0 || errno != EINTR) {
            break;
        }
    }
    output_held_ = 0;
}

bool HostStandardHandles::output_has_room() {
    pollfd output{STDOUT_FILENO, POLLOUT, 0};
    return ::poll(&output, 1, 0) == 1 && (output.revents & POLLOUT) != 0;
}

bool HostStandardHandles::fill_input() {
    flush_output();
    const SignalFlags& signals = signal_flags();
    for (;;) {
        // A writer that never writes must not keep a break or a termination waiting. One asked
        // for before the read (the output's writes take the signal's interruption) would
        // interrupt nothing, so it is looked for before each read as well as after one.
        if (signals.break_requested || signals.termination_requested) return false;
        const ssize_t got = ::read(STDIN_FILENO, input_.data(), input_.size());
        if (got > 0) {
            input_next_ = 0;
            input_end_ = static_cast<std::size_t>(got);
            return true;
        }
        if (got == 0 || errno != EINTR) return false;
    }
}

void HostStandardHandles::give_back_unread_input() {
    const auto unread = static_cast<off_t>(input_end_ - input_next_);
    // A pipe or a terminal cannot seek: the call fails and nothing changes.
    if (unread > 0) ::lseek(STDIN_FILENO, -unread, SEEK_CUR);
    input_next_ = input_end_;
}

}  // namespace torvelin::platform
