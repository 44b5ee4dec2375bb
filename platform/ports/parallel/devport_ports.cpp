/*
 * Carries each register access as a one-byte pwrite or pread on a single descriptor that stays
 * open for the object's life. A typed base goes through expect_base(), which sets or clears the
 * base in use; write() may also move it to another parallel base, while read() just follows it.
 * Successful data writes pass through note_data_written(), so that driven_base_ tells the
 * destructor which port still needs the rest value. Refused ports collect in refused_bases_ until
 * findings() words them.
 */
#include "platform/ports/parallel/devport_ports.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>

#include "encoding/hex_digits.hpp"
#include "language/words.hpp"
#include "platform/crash_call.hpp"
#include "platform/interrupted_calls.hpp"
#include "platform/ports/parallel/parallel_port.hpp"
#include "platform/ports/parallel/port_address_text.hpp"
#include "platform/ports/port_failure.hpp"
#include "platform/setup_error.hpp"

namespace torvelin::platform {

// Said on standard error, in the user's language.
using language::in_users_language::words;

DevportPorts::DevportPorts(std::string device, ParallelBases bases)
    : device_(std::move(device)), bases_(std::move(bases)) {
    fd_ = ::open(device_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0) throw SetupError(device_ + ": " + words.system_error(errno));
}

// The port keeps the last data written, which after a reading powers the card.
DevportPorts::~DevportPorts() {
    // Done while fd_ is still open: once it is closed, its number can be given to another file,
    // which a kept crash write would then hit.
    forget_crash_call(fd_);
    if (driven_base_) {
        const std::uint8_t rest = card_at_rest;
        [[maybe_unused]] const ssize_t written = ::pwrite(fd_, &rest, 1, *driven_base_);
    }
    ::close(fd_);
}

void DevportPorts::fail(const char* access, std::uint16_t port, int error) const {
    // Comes first so that an interruption by which the user ends the program is not reported as a
    // port failure.
    end_if_given_up(error);
    // A short transfer has no errno of its own.
    const std::string cause = error != 0 ? words.system_error(error) : words("nothing moved");
    throw PortFailure(device_ + ": " +
                      language::fill(words("{1} of port {2}: {3}"),
                                     {access, encoding::hex_text(port, 4), cause}));
}

void DevportPorts::note_data_written(std::uint16_t base, std::uint8_t value) {
    if (value == card_at_rest) {
        driven_base_.reset();
    } else if (driven_base_ != base) {
        // Repeated non-rest writes to one base register the crash write once: F8h, FAh, 00h, F8h
        // at 378h register it at the first and the last.
        driven_base_ = base;
        keep_crash_pwrite(fd_, card_at_rest, base);
    }
}

void DevportPorts::expect_base(std::uint16_t base) {
    // Cleared before the check, so that after a refused base reads give 00h instead of reaching
    // the port typed before.
    base_.reset();
    if (bases_.is_base(base)) {
        base_ = base;
    } else {
        refused_bases_.insert(base);
    }
}

std::string DevportPorts::findings() const {
    if (refused_bases_.empty()) return {};
    return language::fill(words("no parallel port {1}"), {typed_addresses_text(refused_bases_)}) +
           words("; ") + bases_.description();
}

std::optional<ParallelRegister> DevportPorts::register_at_base(std::uint16_t port) const {
    return base_ ? register_at(*base_, port) : std::nullopt;
}

void DevportPorts::write(std::uint16_t port, std::uint8_t value) {
    if (!register_at_base(port)) {
        // The data register is written first: its port is the base the operator means.
        if (!bases_.is_base(port)) {
            // With no base left, writes to the refused port's neighbours are refused as well,
            // until a parallel base is written or typed.
            base_.reset();
            refused_bases_.insert(port);
            return;
        }
        base_ = port;
    }
    for (;;) {
        // A transfer of no bytes leaves errno alone, so it is zeroed for fail() to tell that case
        // from a stale error.
        errno = 0;
        const ssize_t done = ::pwrite(fd_, &value, 1, port);
        if (done == 1) {
            if (port == *base_) note_data_written(port, value);
            return;
        }
        if (done < 0 && retry_call(errno)) continue;
        fail(words("write"), port, errno);
    }
}

std::uint8_t DevportPorts::read(std::uint16_t port) {
    if (!register_at_base(port)) return 0x00;
    for (;;) {
        std::uint8_t value = 0;
        errno = 0;
        const ssize_t done = ::pread(fd_, &value, 1, port);
        if (done == 1) return value;
        if (done < 0 && retry_call(errno)) continue;
        fail(words("read"), port, errno);
    }
}

}  // namespace torvelin::platform
