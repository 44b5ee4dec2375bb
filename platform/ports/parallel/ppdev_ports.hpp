#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "platform/ports/parallel/parallel_port.hpp"
#include "platform/ports/ports.hpp"

namespace torvelin::platform {

// One named parallel port standing at whatever base address the program uses: a write to any
// port that is not the control register makes that port the base and goes to the data register;
// then base+1 reads the status register and base+2 the control register. Ports the port does
// not cover read 00h and take no writes, as on a PC where nothing answers there.
class PpdevPorts : public Ports {
public:
    explicit PpdevPorts(std::unique_ptr<ParallelPort> port) : port_(std::move(port)) {}

    void write(std::uint16_t port, std::uint8_t value) override;
    std::uint8_t read(std::uint16_t port) override;
    bool drives_parallel_port(int number) const override { return port_->port_number() == number; }

private:
    std::unique_ptr<ParallelPort> port_;
    std::optional<std::uint16_t> base_;  // none before the first data write
};

}  // namespace torvelin::platform
