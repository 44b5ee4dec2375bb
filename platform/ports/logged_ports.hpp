#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ports/ports_in_front.hpp"

namespace torvelin::platform {

// Appends one line per port access to a file, "W 0378 FA" for a write and "R 0379 FF" for a read
// (port in four hexadecimal digits, value in two, capitals), each line handed to the system as
// soon as the access is done, so that the log survives a crash or a hung reader.
class LoggedPorts : public PortsInFront {
public:
    // Throws SetupError "FILE: CAUSE" when the file cannot be opened for appending.
    LoggedPorts(std::unique_ptr<Ports> inner, std::string file);
    ~LoggedPorts() override;
    LoggedPorts(const LoggedPorts&) = delete;
    LoggedPorts& operator=(const LoggedPorts&) = delete;

    // Throw PortFailure "port log FILE: CAUSE" when a line cannot be written.
    void write(std::uint16_t port, std::uint8_t value) override;
    std::uint8_t read(std::uint16_t port) override;

private:
    void log(char kind, std::uint16_t port, std::uint8_t value);

    std::string file_;
    int fd_ = -1;
};

}  // namespace torvelin::platform
