#include "platform/ports/parport_device.hpp"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/ports/port_failure.hpp"
#include "platform/setup_error.hpp"

namespace torvelin::platform {

namespace {

int ioctl_retrying(int fd, unsigned long request, void* argument) {
    int result;
    do {
        result = ::ioctl(fd, request, argument);
    } while (result < 0 && errno == EINTR);
    return result;
}

}  // namespace

ParportDevice::ParportDevice(std::string device) : device_(std::move(device)) {
    fd_ = ::open(device_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0) throw SetupError(device_ + ": " + std::system_category().message(errno));
    // The driver answers this one without a claim; anything else (a plain file, another kind of
    // device) refuses it.
    int mode = 0;
    if (ioctl_retrying(fd_, PPGETMODE, &mode) < 0) {
        const int error = errno;
        ::close(fd_);
        throw SetupError(device_ + ": no parallel-port device (" +
                         std::system_category().message(error) + ")");
    }
}

ParportDevice::~ParportDevice() {
    if (claimed_) ioctl_retrying(fd_, PPRELEASE, nullptr);
    ::close(fd_);
}

void ParportDevice::fail(const char* request) const {
    throw PortFailure(device_ + ": " + request + ": " + std::system_category().message(errno));
}

void ParportDevice::claim() {
    if (claimed_) return;
    if (ioctl_retrying(fd_, PPCLAIM, nullptr) < 0) fail("claim");
    claimed_ = true;
}

void ParportDevice::write_register(ParallelRegister which, std::uint8_t value) {
    claim();
    unsigned char byte = value;
    switch (which) {
        case ParallelRegister::data:
            if (ioctl_retrying(fd_, PPWDATA, &byte) < 0) fail("data write");
            return;
        case ParallelRegister::control:
            if (ioctl_retrying(fd_, PPWCONTROL, &byte) < 0) fail("control write");
            return;
        case ParallelRegister::status:
            return;
    }
}

std::uint8_t ParportDevice::read_register(ParallelRegister which) {
    claim();
    unsigned char byte = 0;
    switch (which) {
        case ParallelRegister::data:
            if (ioctl_retrying(fd_, PPRDATA, &byte) < 0) fail("data read");
            break;
        case ParallelRegister::status:
            if (ioctl_retrying(fd_, PPRSTATUS, &byte) < 0) fail("status read");
            break;
        case ParallelRegister::control:
            if (ioctl_retrying(fd_, PPRCONTROL, &byte) < 0) fail("control read");
            break;
    }
    return byte;
}

}  // namespace torvelin::platform
