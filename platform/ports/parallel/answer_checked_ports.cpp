#include "platform/ports/parallel/answer_checked_ports.hpp"

#include <cstdio>
#include <string>

#include "encoding/hex_digits.hpp"
#include "language/words.hpp"
#include "platform/ports/parallel/port_address_text.hpp"
#include "platform/ports/port_failure.hpp"

namespace torvelin::platform {

// Said on standard error, in the user's language.
using language::in_users_language::words;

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
            throw PortFailure(language::fill(
                words("no parallel port answers at {1} ({2}h written to its data register read "
                      "back as {3}h)"),
                {port_address_text(base), encoding::hex_text(pattern, 2),
                 encoding::hex_text(back, 2)}));
        }
    }
    behind().write(base, unpowered);
    answering_.insert(base);
}

}  // namespace torvelin::platform
