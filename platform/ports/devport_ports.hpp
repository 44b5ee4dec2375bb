#pragma once

#include <cstdint>
#include <string>

#include "platform/ports/ports.hpp"

namespace torvelin::platform {

// Every I/O port of the machine through the kernel's port device (one byte at the offset equal
// to the port number), as a program on the PC reaches them. It needs the right to do raw I/O.
class DevportPorts : public Ports {
public:
    // Throws SetupError "DEVICE: CAUSE" when the device cannot be opened for reading and writing.
    explicit DevportPorts(std::string device = "/dev/port");
    ~DevportPorts() override;
    DevportPorts(const DevportPorts&) = delete;
    DevportPorts& operator=(const DevportPorts&) = delete;

    // Throw PortFailure "DEVICE: write|read of port XXXX: CAUSE" when the kernel refuses.
    void write(std::uint16_t port, std::uint8_t value) override;
    std::uint8_t read(std::uint16_t port) override;

private:
    [[noreturn]] void fail(const char* access, std::uint16_t port, int error) const;

    std::string device_;
    int fd_ = -1;
};

}  // namespace torvelin::platform
