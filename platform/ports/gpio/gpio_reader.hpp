#pragma once

#include <string>
#include <string_view>

#include "platform/ports/reader_ports.hpp"
#include "platform/ports/reader_wiring.hpp"

namespace torvelin::platform {

// The lines of a 40-pin single-board-computer header that a reader uses unless told otherwise:
// reset GPIO17 (pin 11), clock GPIO27 (pin 13), vpp GPIO22 (pin 15), power GPIO23 (pin 16),
// data GPIO24 (pin 18), present GPIO25 (pin 22), the present switch closing to ground.
ReaderWiring default_gpio_wiring();
inline constexpr unsigned gpio_line_limit = 4096;

// A reader on the lines of a Linux GPIO chip, through the kernel's GPIO character device. The
// six lines are requested once, as the program starts, under the consumer name "torvelin",
// the outputs inactive (the card unpowered); they are made inactive again and released when the
// object goes.
class GpioReader : public ReaderLines {
public:
    // `chip` is a device path, a chip name ("gpiochip0"), its number, or its label. Throws
    // SetupError "DEVICE: CAUSE" when the chip cannot be found or opened, a line is past its
    // end, or a line is already requested by another program.
    GpioReader(std::string_view chip, const ReaderWiring& wiring);
    ~GpioReader() override;
    GpioReader(const GpioReader&) = delete;
    GpioReader& operator=(const GpioReader&) = delete;

    // Throw PortFailure "DEVICE: line write|line read: CAUSE".
    void drive(const ReaderOutputs& outputs) override;
    ReaderInputs sense() override;

private:
    // Sets the output lines; false (errno set) when the driver refused.
    bool set_outputs(const ReaderOutputs& outputs) noexcept;

    std::string device_;
    ReaderWiring wiring_;
    int lines_fd_ = -1;
    ReaderOutputs driven_;  // as requested: all inactive
};

}  // namespace torvelin::platform
