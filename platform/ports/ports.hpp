#pragma once

#include <cstdint>
#include <string>

namespace torvelin::platform {

// The PC's I/O ports, as the card link sees them: one byte written to, or read from, a 16-bit
// port number. Backends decide how the access reaches the hardware (or a simulated connector).
class Ports {
public:
    virtual ~Ports() = default;
    virtual void write(std::uint16_t port, std::uint8_t value) = 0;
    virtual std::uint8_t read(std::uint16_t port) = 0;

    // The base address the operator typed, before any access to it: a backend that can tell now
    // that the port there cannot be had throws PortFailure, so that the operator learns it before
    // a file is made. It makes no access that the port log would show.
    virtual void expect_base(std::uint16_t /*base*/) {}

    // One line for the operator once the terminal is given back, or nothing: what the backend
    // found about the addresses typed (a typed address where no port is, and the ports there are).
    virtual std::string findings() const { return {}; }

    // Whether nothing but a look tells that a port answers at the base (raw port I/O, where an
    // empty bus reads as a port would): it must then be seen to answer before it is read.
    virtual bool needs_answer_check(std::uint16_t /*base*/) const { return false; }

    // Whether the program drives, through its driver, the parallel port parportN (the port at
    // the typed address, or the one named): the printer on that port cannot print meanwhile.
    virtual bool drives_parallel_port(int /*number*/) const { return false; }
};

}  // namespace torvelin::platform
