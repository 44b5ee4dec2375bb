#pragma once

#include <cstdint>
#include <memory>
#include <set>

#include "platform/ports/ports_in_front.hpp"

namespace torvelin::platform {

// Stands in front of the port log, so that the log shows its accesses: when the operator types a
// base at which nothing but a look tells whether a port answers (raw port I/O, where an empty
// bus reads FFh and would give a card of ones), it writes two patterns to the data register and
// reads each back, as a real port gives them, then leaves the register at 00h, the card
// unpowered. Neither pattern raises the programming voltage (bit 2) or the whole supply (bits
// 3-7). A base that does not answer throws PortFailure "no parallel port answers at ..."; one
// that does is not looked at again.
class AnswerCheckedPorts : public PortsInFront {
public:
    explicit AnswerCheckedPorts(std::unique_ptr<Ports> behind) : PortsInFront(std::move(behind)) {}

    void write(std::uint16_t port, std::uint8_t value) override { behind().write(port, value); }
    std::uint8_t read(std::uint16_t port) override { return behind().read(port); }
    void expect_base(std::uint16_t base) override;

private:
    std::set<std::uint16_t> answering_;
};

}  // namespace torvelin::platform
