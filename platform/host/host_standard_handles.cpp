#include "platform/host/host_standard_handles.hpp"

#include <unistd.h>

#include <cerrno>

#include "platform/host/signals.hpp"

namespace torvelin::platform {

HostStandardHandles::HostStandardHandles()
    : input_is_console_(isatty(STDIN_FILENO) == 1),
      output_is_console_(isatty(STDOUT_FILENO) == 1) {}

void HostStandardHandles::write_output_byte(std::uint8_t byte) {
    // The console output gives no result to test: a failed write is dropped, as it would be.
    for (;;) {
        const ssize_t written = ::write(STDOUT_FILENO, &byte, 1);
        if (written == 1 || (written < 0 && errno != EINTR)) return;
    }
}

std::optional<std::uint8_t> HostStandardHandles::read_input_byte() {
    std::uint8_t byte = 0;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
        if (got == 1) return byte;
        if (got == 0 || errno != EINTR) return std::nullopt;
        // A writer that never writes must not keep a break or a termination waiting.
        const SignalFlags& signals = signal_flags();
        if (signals.break_requested || signals.termination_requested) return std::nullopt;
    }
}

}  // namespace torvelin::platform
