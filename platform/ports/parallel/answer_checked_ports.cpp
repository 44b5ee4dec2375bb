#include "platform/ports/parallel/answer_checked_ports.hpp"

#include <cstdio>
#include <string>

#include "platform/ports/parallel/port_address_text.hpp"
#include "platform/ports/port_failure.hpp"

namespace torvelin::platform {

namespace {

// 10101010 and 01010001: every data line but bit 2 is high in one of them and low in the other.
constexpr std::uint8_t patterns[] = {0xAA, 0x51};
constexpr std::uint8_t unpowered = 0x00;

}  // namespace

void AnswerCheckedPorts::expect_base(std::uint16_t base) {
    PortsInFront::expect_base(base);
    if (!behind().needs_answer_check(base) || answering_.contains(base)) return;
    for (const std::uint8_t pattern : patterns) {
        behind().write(base, pattern);
        const std::uint8_t back = behind().read(base);
        if (back != pattern) {
            behind().write(base, unpowered);
            char seen[64];
            std::snprintf(seen, sizeof seen,
                          " (%02Xh written to its data register read back as %02Xh)",
                          unsigned{pattern}, unsigned{back});
            throw PortFailure("no parallel port answers at " + port_address_text(base) + seen);
        }
    }
    behind().write(base, unpowered);
    answering_.insert(base);
}

}  // namespace torvelin::platform
