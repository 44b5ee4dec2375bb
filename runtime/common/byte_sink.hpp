#pragma once

#include <cstdint>

namespace torvelin::runtime {

// Somewhere single bytes go: the system console, a printer device.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void write_byte(std::uint8_t byte) = 0;
};

}  // namespace torvelin::runtime
