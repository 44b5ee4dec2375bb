#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "card_image/card_image.hpp"
#include "platform/ports/ports.hpp"

namespace torvelin::platform {

// A card connector as the reader wires it, with or without a card in it, answering at whatever
// base address the program uses: a write to any port P is a write to the data register of a
// connector based at P, and a read of P+1 reads that connector's status register.
//
// Data register: bit 0 the card's reset line, bit 1 its clock, bit 2 the programming voltage,
// bits 3-7 its supply (powered only while all five are 1). A rising clock edge on a powered card
// sets its address counter to 0 while reset is low and advances it (modulo 256) while reset is
// high. Status register: bit 7 a card is inserted, bit 6 the card bit at the counter while the
// card is powered (else 0), bits 0-5 always 1 so that a reader that forgets to mask them fails.
class SimConnector : public Ports {
public:
    explicit SimConnector(std::optional<card_image::CardBits> card) : card_(card) {}

    void write(std::uint16_t port, std::uint8_t value) override;
    std::uint8_t read(std::uint16_t port) override;

private:
    struct Connector {
        std::uint8_t data = 0x00;
        std::uint8_t address = 0;
    };
    std::optional<card_image::CardBits> card_;
    std::map<std::uint16_t, Connector> connectors_;  // by base address
};

}  // namespace torvelin::platform
