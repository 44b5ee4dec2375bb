#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>

#include "platform/ports/parallel_port.hpp"
#include "platform/ports/parport_device.hpp"
#include "platform/ports/ports.hpp"

namespace torvelin::platform {

// The machine's parallel ports at their own base addresses, as the PC program saw them: port
// numbers base, base+1 and base+2 of each port reach its data, status and control registers;
// any other port number reads 00h and ignores writes.
class ParportAuto : public Ports {
public:
    explicit ParportAuto(std::map<std::uint16_t, std::unique_ptr<ParallelPort>> ports_by_base)
        : ports_by_base_(std::move(ports_by_base)) {}

    void write(std::uint16_t port, std::uint8_t value) override;
    std::uint8_t read(std::uint16_t port) override;

private:
    struct Target {
        ParallelPort* port;
        ParallelRegister which;
    };
    std::optional<Target> find(std::uint16_t port) const;

    std::map<std::uint16_t, std::unique_ptr<ParallelPort>> ports_by_base_;
};

// The parallel ports the driver lists under driver_dir (parportN/base-addr, whose first number is
// the base address), each opened as device_dir/parportN and claimed as `wait` says. No listing
// means no parallel port. Throws SetupError "FILE: CAUSE" for a listing that cannot be read or a
// device that cannot be opened.
std::unique_ptr<ParportAuto> find_parallel_ports(const std::filesystem::path& driver_dir,
                                                 const std::filesystem::path& device_dir,
                                                 const ClaimWait& wait);

}  // namespace torvelin::platform
