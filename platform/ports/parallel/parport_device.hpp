#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/ports/parallel/parallel_port.hpp"

namespace torvelin::platform {

// How a claim waits while another holder (another program, the printer driver lp) has the port.
// The driver would let it sleep until that holder lets go, which may be never; the claim gives
// up after `patience` instead. `stop_waiting`, looked at every tick of the wait, tells that the
// user ends the program (Break, SIGTERM, SIGHUP): the claim then stops at once, claims nothing
// and throws nothing, so that the program's own check of those requests acts on them next.
struct ClaimWait {
    std::chrono::milliseconds patience = std::chrono::seconds(2);
    std::function<bool()> stop_waiting;
};

// A parallel port through the Linux parallel-port driver (/dev/parportN). The device is opened
// at once, so that a missing or forbidden device is known before the program starts; it is
// claimed at the first access and kept to the end, so that another user of the port is only
// kept out while the program really drives it.
class ParportDevice : public ParallelPort {
public:
    // Throws SetupError "DEVICE: CAUSE" when the device cannot be opened or is no parallel port.
    // driver_dir is where the driver lists its ports and their users.
    ParportDevice(std::string device, ClaimWait wait,
                  std::filesystem::path driver_dir = "/proc/sys/dev/parport");
    ~ParportDevice() override;
    ParportDevice(const ParportDevice&) = delete;
    ParportDevice& operator=(const ParportDevice&) = delete;

    // Claims the port and lets it go again (unless it is claimed already), so that a port that
    // cannot be had is known before it is needed; throws PortFailure as an access would.
    void check_available() override;

    // Throw PortFailure "DEVICE: CAUSE" when the driver refuses, when the port stays held by
    // another holder, or when the port is gone (its adapter unplugged, its driver unloaded).
    void write_register(ParallelRegister which, std::uint8_t value) override;
    std::uint8_t read_register(ParallelRegister which) override;

    std::optional<int> port_number() const override { return port_number_; }

private:
    bool claim();  // false when the wait was stopped
    void release();
    void reopen();  // a new file on the device, its driver state fresh
    [[noreturn]] void refuse_registration() const;
    void check_port_still_there() const;
    [[noreturn]] void fail(const char* request) const;

    std::string device_;
    ClaimWait wait_;
    std::filesystem::path driver_dir_;
    int fd_ = -1;
    std::optional<int> port_number_;
    bool claimed_ = false;
    std::uint8_t last_data_ = card_at_rest;  // as far as the program wrote it
};

}  // namespace torvelin::platform
