#pragma once

#include <string>
#include <string_view>

#include "platform/ports/reader_ports.hpp"
#include "platform/ports/reader_wiring.hpp"

struct ftdi_context;

namespace torvelin::platform {

// The pins of an FTDI adapter's first channel (ADBUS0-7; on an FT232R D0-D7 = TXD, RXD, RTS#,
// CTS#, DTR#, DSR#, DCD#, RI#) that a reader uses unless told otherwise: reset D0, clock D1,
// vpp D2, power D3, data D4, present D5. The supply is on while its pin is low and the present
// switch closes to ground: the chip's pins are pulled up while it does not drive them (in its
// serial mode, before the program sets them), so the card stays unpowered then.
ReaderWiring default_ftdi_wiring();
inline constexpr unsigned ftdi_pin_limit = 8;

// A reader on the pins of an FTDI USB chip in asynchronous bit-bang mode, through libftdi1:
// every write of the data register is one USB write of the pins, every read of the status
// register one read of them. The device is opened as the program starts and set up with the
// shortest latency timer, the outputs inactive (the card unpowered); when the object goes, the
// card is powered down, the chip goes back to its normal (serial) mode and is closed.
class FtdiReader : public ReaderLines {
public:
    // `description` is empty for the one FTDI device plugged in (with several, none is taken:
    // the refusal lists them and how to name one), else as libftdi_description takes it. Throws
    // SetupError "FTDI adapter[ DESCRIPTION]: CAUSE" when the device cannot be found, opened or set
    // up.
    FtdiReader(std::string_view description, const ReaderWiring& wiring);
    ~FtdiReader() override;
    FtdiReader(const FtdiReader&) = delete;
    FtdiReader& operator=(const FtdiReader&) = delete;

    // Throw PortFailure "FTDI adapter[ DESCRIPTION]: pin write|pin read: CAUSE".
    void drive(const ReaderOutputs& outputs) override;
    ReaderInputs sense() override;

private:
    void open(std::string_view description);
    void set_up();
    bool write_pins(const ReaderOutputs& outputs);
    [[noreturn]] void refuse(const std::string& cause);
    void shut_down();

    std::string device_;  // as messages name it
    ReaderWiring wiring_;
    ftdi_context* context_ = nullptr;
    bool open_ = false;
    ReaderOutputs driven_;
};

}  // namespace torvelin::platform
