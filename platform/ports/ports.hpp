#pragma once

#include <cstdint>

namespace torvelin::platform {

// The PC's I/O ports, as the card link sees them: one byte written to, or read from, a 16-bit
// port number. Backends decide how the access reaches the hardware (or a simulated connector).
class Ports {
public:
    virtual ~Ports() = default;
    virtual void write(std::uint16_t port, std::uint8_t value) = 0;
    virtual std::uint8_t read(std::uint16_t port) = 0;
};

}  // namespace torvelin::platform
