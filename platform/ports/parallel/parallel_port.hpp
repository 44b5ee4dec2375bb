#pragma once

#include <cstdint>
#include <optional>

namespace torvelin::platform {

// The three registers of one parallel port, at base, base+1 and base+2 of its I/O addresses.
enum class ParallelRegister { data, status, control };

// The register that a port number addresses on a parallel port at base, if any.
constexpr std::optional<ParallelRegister> register_at(std::uint16_t base, std::uint16_t port) {
    if (port == base) return ParallelRegister::data;
    if (port == static_cast<std::uint16_t>(base + 1)) return ParallelRegister::status;
    if (port == static_cast<std::uint16_t>(base + 2)) return ParallelRegister::control;
    return std::nullopt;
}

// The data register's value that leaves a card reader on the port at rest: its supply, clock,
// reset and programming voltage all low.
inline constexpr std::uint8_t card_at_rest = 0x00;

// One parallel port, reached through its driver rather than by I/O address. The status
// register is read-only: a write to it goes nowhere, as on the PC.
class ParallelPort {
public:
    virtual ~ParallelPort() = default;
    virtual void write_register(ParallelRegister which, std::uint8_t value) = 0;
    virtual std::uint8_t read_register(ParallelRegister which) = 0;
    // Finds out, without an access, whether the port can be had now; throws PortFailure when not.
    virtual void check_available() {}
    // N of the driver's parportN, when the port has one.
    virtual std::optional<int> port_number() const { return std::nullopt; }
};

}  // namespace torvelin::platform
