#include "platform/ports/logged_ports.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "encoding/hex_digits.hpp"
#include "language/words.hpp"
#include "platform/interrupted_calls.hpp"
#include "platform/ports/port_failure.hpp"
#include "platform/setup_error.hpp"

namespace torvelin::platform {

// Said on standard error, in the user's language.
using language::in_users_language::words;

LoggedPorts::LoggedPorts(std::unique_ptr<Ports> inner, std::string file)
    : PortsInFront(std::move(inner)), file_(std::move(file)) {
    // Opened without waiting: a FIFO that nobody reads refuses at once (ENXIO) instead of holding
    // the program before its first screen. The lines are then written as to any file.
    fd_ = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd_ < 0 && errno == ENXIO)
        throw SetupError(language::fill(words("{1}: a pipe that nobody reads"), {file_}));
    if (fd_ < 0) throw SetupError(file_ + ": " + words.system_error(errno));
    ::fcntl(fd_, F_SETFL, O_APPEND);
}

LoggedPorts::~LoggedPorts() {
    ::close(fd_);
}

void LoggedPorts::log(char kind, std::uint16_t port, std::uint8_t value) {
    constexpr std::string_view digits = encoding::hex_digits;
    const char line[] = {kind,
                         ' ',
                         digits[(port >> 12) & 0xF],
                         digits[(port >> 8) & 0xF],
                         digits[(port >> 4) & 0xF],
                         digits[port & 0xF],
                         ' ',
                         digits[value >> 4],
                         digits[value & 0xF],
                         '\n'};
    // One write per line: with O_APPEND the line lands whole even if two runs share the log. A
    // disk that fills takes part of the line; writing the rest is what tells why.
    std::size_t written = 0;
    while (written < sizeof line) {
        const ssize_t done = ::write(fd_, line + written, sizeof line - written);
        if (done > 0) {
            written += static_cast<std::size_t>(done);
        } else if (done < 0 && !retry_call(errno)) {
            end_if_given_up(errno);
            throw PortFailure("TORVELIN_PORT_LOG: " + file_ + ": " + words.system_error(errno));
        } else if (done == 0) {
            throw PortFailure("TORVELIN_PORT_LOG: " + file_ + ": " + words("line cut short"));
        }
    }
}

void LoggedPorts::write(std::uint16_t port, std::uint8_t value) {
    behind().write(port, value);
    log('W', port, value);
}

std::uint8_t LoggedPorts::read(std::uint16_t port) {
    const std::uint8_t value = behind().read(port);
    log('R', port, value);
    return value;
}

}  // namespace torvelin::platform
