#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "platform/ports/parallel/parallel_bases.hpp"
#include "platform/ports/parallel/parallel_port.hpp"
#include "platform/ports/ports.hpp"

namespace torvelin::platform {

// The machine's parallel ports through the kernel's port device (one byte at the offset equal to
// the port number), as a program on the PC reaches them; it needs the right to do raw I/O. Only
// the three registers of the base in use are reached, and only when that base is a parallel
// port's own (typed as it is, never an address inside a port's range): any other port number is
// no access at all, reads 00h (no card) and is named in the findings, since a mistyped address
// would otherwise drive whatever device sits there. The base in use is the one last typed, or
// the port of the last data write to a parallel base.
class DevportPorts : public Ports {
public:
    // Throws SetupError "DEVICE: CAUSE" when the device cannot be opened for reading and writing.
    DevportPorts(std::string device, ParallelBases bases);
    ~DevportPorts() override;
    DevportPorts(const DevportPorts&) = delete;
    DevportPorts& operator=(const DevportPorts&) = delete;

    // Throw PortFailure "DEVICE: write|read of port XXXX: CAUSE" when the kernel refuses.
    void write(std::uint16_t port, std::uint8_t value) override;
    std::uint8_t read(std::uint16_t port) override;
    void expect_base(std::uint16_t base) override;
    // "no parallel port at 100 (64h); this machine has ..." once a port was refused.
    std::string findings() const override;
    // An empty bus reads as a port would: a base must be seen to answer before it is read.
    bool needs_answer_check(std::uint16_t base) const override { return bases_.is_base(base); }

private:
    void note_data_written(std::uint16_t base, std::uint8_t value);
    [[noreturn]] void fail(const char* access, std::uint16_t port, int error) const;

    std::string device_;
    std::optional<ParallelRegister> register_at_base(std::uint16_t port) const;

    ParallelBases bases_;
    std::optional<std::uint16_t> base_;  // none while the typed base is none
    std::set<std::uint16_t> refused_bases_;
    int fd_ = -1;
    // The base whose data register was last written with something other than the rest value.
    std::optional<std::uint16_t> driven_base_;
};

}  // namespace torvelin::platform
