#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "platform/ports/ports.hpp"

namespace torvelin::platform {

// What the card link's data register asks of the reader's outputs, as signals (true = active).
struct ReaderOutputs {
    bool reset = false;
    bool clock = false;
    bool vpp = false;
    bool power = false;

    bool operator==(const ReaderOutputs&) const = default;
};

// What the reader's inputs tell, as signals.
struct ReaderInputs {
    bool present = false;
    bool data = false;
};

// The data register's bits on the reader's lines: bit 0 reset, bit 1 clock, bit 2 the
// programming voltage, and the supply on only while bits 3-7 are all 1, as on the connector of
// a parallel port, whose five data lines together feed the card.
constexpr ReaderOutputs outputs_for_data(std::uint8_t data) {
    return {(data & 0x01) != 0, (data & 0x02) != 0, (data & 0x04) != 0, (data & 0xF8) == 0xF8};
}

// The status register the card link expects: bit 7 a card is present, bit 6 the card's data
// line, bits 0-5 read 1 as a parallel port's unused status bits do.
constexpr std::uint8_t status_for_inputs(const ReaderInputs& inputs) {
    return static_cast<std::uint8_t>(0x3F | (inputs.present ? 0x80 : 0) | (inputs.data ? 0x40 : 0));
}

// A reader driven line by line (GPIO lines, the pins of a USB adapter). Each call is one round
// trip to the hardware; a failure throws PortFailure naming the device and the cause.
class ReaderLines {
public:
    virtual ~ReaderLines() = default;
    virtual void drive(const ReaderOutputs& outputs) = 0;
    virtual ReaderInputs sense() = 0;
};

// A line-driven reader standing at whatever base address the program uses, as a parallel port
// named by its device does: a write to any port makes it the base and drives the lines; a read
// of base+1 senses them. Other reads give 00h, as ports where nothing answers.
class ReaderPorts : public Ports {
public:
    explicit ReaderPorts(std::unique_ptr<ReaderLines> lines) : lines_(std::move(lines)) {}

    void write(std::uint16_t port, std::uint8_t value) override {
        base_ = port;
        lines_->drive(outputs_for_data(value));
    }
    std::uint8_t read(std::uint16_t port) override {
        if (!base_ || port != static_cast<std::uint16_t>(*base_ + 1)) return 0x00;
        return status_for_inputs(lines_->sense());
    }

private:
    std::unique_ptr<ReaderLines> lines_;
    std::optional<std::uint16_t> base_;  // none before the first write
};

}  // namespace torvelin::platform
