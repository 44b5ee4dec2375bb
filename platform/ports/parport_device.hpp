#pragma once

#include <string>

#include "platform/ports/parallel_port.hpp"

namespace torvelin::platform {

// A parallel port through the Linux parallel-port driver (/dev/parportN). The device is opened
// at once, so that a missing or forbidden device is known before the program starts; it is
// claimed at the first access, so that another user of the port is only kept out while the
// program really drives it, and released when the object goes.
class ParportDevice : public ParallelPort {
public:
    // Throws SetupError "DEVICE: CAUSE" when the device cannot be opened or is no parallel port.
    explicit ParportDevice(std::string device);
    ~ParportDevice() override;
    ParportDevice(const ParportDevice&) = delete;
    ParportDevice& operator=(const ParportDevice&) = delete;

    // Throw PortFailure "DEVICE: REQUEST: CAUSE" when the driver refuses.
    void write_register(ParallelRegister which, std::uint8_t value) override;
    std::uint8_t read_register(ParallelRegister which) override;

private:
    void claim();
    [[noreturn]] void fail(const char* request) const;

    std::string device_;
    int fd_ = -1;
    bool claimed_ = false;
};

}  // namespace torvelin::platform
