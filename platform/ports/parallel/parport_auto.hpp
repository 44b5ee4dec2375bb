#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ports/parallel/parallel_port.hpp"
#include "platform/ports/parallel/parport_device.hpp"
#include "platform/ports/ports.hpp"

namespace torvelin::platform {

// One parallel port as the driver lists it. A port whose device could not be opened, or whose
// listing could not be read, is kept with the reason, so that it stops the program only when the
// operator types its address, and is named when no port answers at the typed one.
struct ListedPort {
    std::string name;                    // the driver's name: parport0
    std::optional<std::uint16_t> base;   // none when the listing gives none
    std::unique_ptr<ParallelPort> port;  // none when it cannot be used
    std::string unusable;                // then why: "FILE: CAUSE"
};

// The machine's parallel ports at their own base addresses, as the PC program saw them: port
// numbers base, base+1 and base+2 of each port reach its data, status and control registers;
// any other port number reads 00h and ignores writes. Where two ports share a base (USB adapters
// all stand at 0), the first listed answers.
class ParportAuto : public Ports {
public:
    explicit ParportAuto(std::vector<ListedPort> ports) : ports_(std::move(ports)) {}

    // Throw PortFailure "FILE: CAUSE" for an access to a port that cannot be used.
    void write(std::uint16_t port, std::uint8_t value) override;
    std::uint8_t read(std::uint16_t port) override;
    // Claims and releases the port at the base, so that one held elsewhere, gone or unusable is
    // reported at once; a base where no port is is remembered for the findings.
    void expect_base(std::uint16_t base) override;
    // "no parallel port at 100 (64h); ..." naming the ports there are, once a typed address
    // matched none; empty otherwise.
    std::string findings() const override;
    // The port at the typed address, once there is one.
    bool drives_parallel_port(int number) const override;

private:
    struct Target {
        ListedPort* listed;
        ParallelRegister which;
    };
    std::optional<Target> find(std::uint16_t port);
    static ParallelPort& usable(ListedPort& listed);

    std::vector<ListedPort> ports_;
    const ListedPort* typed_port_ = nullptr;  // the port at the last typed base
    std::set<std::uint16_t> unmatched_bases_;
};

// The parallel ports the driver lists under driver_dir (parportN/base-addr, whose first number is
// the base address), in the order of their numbers, each opened as device_dir/parportN and
// claimed as `wait` says. No listing means no parallel port. Nothing here throws: a port that
// cannot be used is kept with its reason.
std::unique_ptr<ParportAuto> find_parallel_ports(const std::filesystem::path& driver_dir,
                                                 const std::filesystem::path& device_dir,
                                                 const ClaimWait& wait);

}  // namespace torvelin::platform
