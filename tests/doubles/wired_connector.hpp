#pragma once

// The simulated card connector as a double of a driver or library wires it to numbered lines or
// pins: the outputs' levels make the connector's data register; the connector drives the
// present and data inputs. Shared by the doubles of the GPIO device and of the USB adapter.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "card_image/card_image.hpp"
#include "platform/ports/sim/sim_connector.hpp"

namespace torvelin::doubles {

enum Signal { reset, clock_signal, vpp, power, data, present, signal_count };
inline constexpr const char* signal_names[signal_count] = {"reset", "clock", "vpp",
                                                           "power", "data",  "present"};
// The port numbers the records show the registers at.
inline constexpr std::uint16_t data_port = 0x378;
inline constexpr std::uint16_t status_port = 0x379;

struct Wire {
    unsigned line;
    bool active_low;
};

class WiredConnector {
public:
    explicit WiredConnector(const std::array<Wire, signal_count>& wires) : wires_(wires) {}

    // Takes an option "SIGNAL=N" or "SIGNAL=N:low" (the signal is active at the low level);
    // false when the key names no signal.
    bool wire(const std::string& key, const std::string& value) {
        for (int s = 0; s < signal_count; ++s) {
            if (key != signal_names[s]) continue;
            wires_[s] = {static_cast<unsigned>(std::stoul(value)),
                         value.find(":low") != std::string::npos};
            return true;
        }
        return false;
    }
    void insert(const std::string& card_image) { card_ = card_image::read_card_image(card_image); }
    const Wire& operator[](Signal signal) const { return wires_[signal]; }

    using Levels = std::function<bool(unsigned line)>;

    // The data register as the output lines now set it; the connector takes it.
    std::uint8_t drive(const Levels& level) {
        const std::uint8_t value = static_cast<std::uint8_t>(
            (active(level, power) ? 0xF8 : 0) | (active(level, vpp) ? 4 : 0) |
            (active(level, clock_signal) ? 2 : 0) | (active(level, reset) ? 1 : 0));
        connector().write(data_port, value);
        return value;
    }

    // The level the connector drives an input line to; none when it leaves the line alone (the
    // present switch open, with no card in).
    std::optional<bool> input_level(Signal signal) {
        const std::uint8_t status = connector().read(status_port);
        const bool is_active = (status & (signal == present ? 0x80 : 0x40)) != 0;
        if (signal == present && !is_active) return std::nullopt;
        return is_active != wires_[signal].active_low;
    }

    // The status register as the input lines give it, by the connector's own wiring.
    std::uint8_t status(const Levels& level) const {
        return static_cast<std::uint8_t>(0x3F | (active(level, present) ? 0x80 : 0) |
                                         (active(level, data) ? 0x40 : 0));
    }

private:
    bool active(const Levels& level, Signal signal) const {
        return level(wires_[signal].line) != wires_[signal].active_low;
    }
    platform::SimConnector& connector() {
        if (!connector_) connector_ = std::make_unique<platform::SimConnector>(card_);
        return *connector_;
    }

    std::array<Wire, signal_count> wires_;
    std::optional<card_image::CardBits> card_;
    std::unique_ptr<platform::SimConnector> connector_;
};

}  // namespace torvelin::doubles
