#include "platform/ports/sim/sim_connector.hpp"

namespace torvelin::platform {

namespace {

constexpr std::uint8_t reset_line = 0x01;
constexpr std::uint8_t clock_line = 0x02;
constexpr std::uint8_t supply_lines = 0xF8;
constexpr std::uint8_t card_inserted = 0x80;
constexpr std::uint8_t card_data = 0x40;
constexpr std::uint8_t unused_status_bits = 0x3F;

bool powered(std::uint8_t data) {
    return (data & supply_lines) == supply_lines;
}

}  // namespace

void SimConnector::write(std::uint16_t port, std::uint8_t value) {
    Connector& connector = connectors_[port];
    const bool rising_clock = !(connector.data & clock_line) && (value & clock_line);
    connector.data = value;
    if (!card_ || !powered(value) || !rising_clock) return;
    if (value & reset_line) {
        ++connector.address;  // wraps at 256 like the card's counter
    } else {
        connector.address = 0;
    }
}

std::uint8_t SimConnector::read(std::uint16_t port) {
    const auto base = static_cast<std::uint16_t>(port - 1);
    const auto found = connectors_.find(base);
    const Connector connector = found == connectors_.end() ? Connector{} : found->second;
    std::uint8_t status = unused_status_bits;
    if (card_) {
        status |= card_inserted;
        if (powered(connector.data) && (*card_)[connector.address]) status |= card_data;
    }
    return status;
}

}  // namespace torvelin::platform
