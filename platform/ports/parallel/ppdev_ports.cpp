/*
 * Drives one parallel port at whatever base address the program's own writes settle on.
 */
#include "platform/ports/parallel/ppdev_ports.hpp"

namespace torvelin::platform {

void PpdevPorts::write(std::uint16_t port, std::uint8_t value) {
    // With base 888, a write to 890 reaches control, while one to 889 moves the base there.
    if (base_ && register_at(*base_, port) == ParallelRegister::control) {
        port_->write_register(ParallelRegister::control, value);
        return;
    }
    base_ = port;
    port_->write_register(ParallelRegister::data, value);
}

std::uint8_t PpdevPorts::read(std::uint16_t port) {
    if (!base_) return 0x00;
    const auto which = register_at(*base_, port);
    return which ? port_->read_register(*which) : 0x00;
}

}  // namespace torvelin::platform
