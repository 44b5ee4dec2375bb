#include "platform/host/host_standard_handles.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/host/signals.hpp"

namespace torvelin::platform {

HostStandardHandles::HostStandardHandles(const SignalFlags& signals)
    : signals_(signals),
      input_is_console_(isatty(STDIN_FILENO) == 1),
      output_is_console_(isatty(STDOUT_FILENO) == 1),
      input_seekable_(!input_is_console_ && ::lseek(STDIN_FILENO, 0, SEEK_CUR) != -1),
      wake_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

HostStandardHandles::~HostStandardHandles() {
    flush_output();
    give_back_unread_input();
    if (wake_fd_ >= 0) ::close(wake_fd_);
}

void HostStandardHandles::cut_input_wait_short() const {
    const std::uint64_t one = 1;
    // Full only after 2^64-1 wakes nobody took: the reader is woken already.
    if (wake_fd_ >= 0) (void)!::write(wake_fd_, &one, sizeof one);
}

void HostStandardHandles::flush_output() {
    // The console output gives no result to test: what a failed write held is dropped, as each
    // byte of it would be.
    std::size_t sent = 0;
    while (sent < output_held_) {
        // A reader that never reads must not keep a termination waiting: once one is asked for,
        // the bytes go only where there is room for them at once. The buffer is no larger than
        // what a pipe with room takes whole.
        if (signals_.termination_requested && !output_has_room()) break;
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
    cut_short_ = false;
    for (;;) {
        if (!wait_for_input()) {
            cut_short_ = true;
            return false;
        }
        const ssize_t got = ::read(STDIN_FILENO, input_.data(), input_.size());
        if (got > 0) {
            input_next_ = 0;
            input_end_ = static_cast<std::size_t>(got);
            return true;
        }
        if (got == 0 || errno != EINTR) return false;
    }
}

// Until the input can be read (it has bytes, is at its end or has failed), or false when the
// wait is cut short. A writer that never writes must not keep a break, a termination or a
// keyboard event waiting. A signal taken by another thread (the input thread) interrupts nothing
// here, and one taken here before the wait (the output's writes take the interruption)
// interrupts no wait: the signals' counter, emptied before the flags are looked at, ends the
// wait for every signal handled after that look.
bool HostStandardHandles::wait_for_input() {
    const int signal_wake = signal_read_wake_fd();
    for (;;) {
        take_wakes(signal_wake);
        if (signals_.break_requested || signals_.termination_requested) return false;
        pollfd waits[] = {
            {STDIN_FILENO, POLLIN, 0}, {wake_fd_, POLLIN, 0}, {signal_wake, POLLIN, 0}};
        if (::poll(waits, 3, -1) < 0) {
            if (errno != EINTR) return true;  // the read reports what is wrong
            continue;
        }
        if ((waits[1].revents & POLLIN) != 0) {
            take_wakes(wake_fd_);
            return false;
        }
        // A signal that asks for nothing here (a resize) leaves the wait as it was.
        if ((waits[2].revents & POLLIN) != 0) continue;
        return true;
    }
}

void HostStandardHandles::take_wakes(int counter) {
    std::uint64_t wakes = 0;
    if (counter >= 0) (void)!::read(counter, &wakes, sizeof wakes);
}

bool HostStandardHandles::take_input_byte_if(std::uint8_t byte) {
    // A pipe's next block may wait for its writer, who may be waiting for the next question.
    if (input_next_ == input_end_ && (!input_seekable_ || !fill_input())) return false;
    if (input_[input_next_] != byte) return false;
    ++input_next_;
    return true;
}

void HostStandardHandles::give_back_unread_input() {
    const auto unread = static_cast<off_t>(input_end_ - input_next_);
    // A pipe or a terminal cannot seek: the call fails and nothing changes.
    if (unread > 0) ::lseek(STDIN_FILENO, -unread, SEEK_CUR);
    input_next_ = input_end_;
}

}  // namespace torvelin::platform
