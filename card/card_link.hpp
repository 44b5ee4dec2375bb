#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ports/ports.hpp"
#include "runtime/common/text.hpp"

namespace torvelin::card {

// What the card link writes to the data register (bits 7-3 the card's supply, bit 1 its clock,
// bit 0 its reset line, bit 2 the programming voltage, never raised).
inline constexpr std::uint8_t detection_write = 0x00;
inline constexpr std::uint8_t reset_first_write = 0xFA;      // clock up with reset low: address 0
inline constexpr std::uint8_t reset_second_write = 0xF8;     // clock down
inline constexpr std::uint8_t bit_read_first_write = 0xF9;   // clock down, reset high: sample now
inline constexpr std::uint8_t bit_read_second_write = 0xFB;  // clock up: next address

// Status bits the dialogue keeps: a card in the connector, and the card bit at its address.
inline constexpr std::uint8_t card_present_mask = 0x80;
inline constexpr std::uint8_t card_bit_mask = 0x40;

// The 16-bit port number of a register number: nearest integer (halfway to even); 0 to 65535 as
// it is, -32768 to -1 as the same 16 bits unsigned; anything else raises error 6 before any
// access takes place.
std::uint16_t port_number(float register_number);

// The bit-level link to the card connector. Each access is a step of its own in the dialogue;
// the link never waits.
class CardLink {
public:
    explicit CardLink(platform::Ports& ports) : ports_(ports) {}

    // Tells the ports the base address just typed, so that a port there that cannot be had is
    // reported before a file is made. No access, and no error for a number that is no port.
    void expect_base(float port_address);

    void write_data(float data_register, std::uint8_t value);
    // The status byte read, masked with one bit and kept as the dialogue's single-precision
    // sample: 0 or the mask's value.
    float read_status(float status_register, std::uint8_t mask);
    // The same for the card bit while the card is read, from a status byte that tells as well
    // whether the card is still in: throws PortFailure once it is not, since the bits that
    // follow would be those of an empty connector.
    float read_card_bit(float status_register);

    // A read of the whole card finished, `ones` of its bits 1, into the file `file_name`: 256
    // equal bits are no card's, and the findings say what usually causes them.
    void note_finished_read(const runtime::Text& file_name, int ones);
    // One line for each such read, for the operator once the terminal is given back.
    const std::vector<std::string>& findings() const { return findings_; }

private:
    // The dialogue names the same two registers at every bit: each keeps the port number of the
    // register number it was last given, so that number is converted once. Only a number that
    // converted is kept, and equal numbers (0 and -0 included) always give the same port.
    class RegisterPort {
    public:
        std::uint16_t of(float register_number) {
            if (!known_ || register_number != number_) {
                port_ = port_number(register_number);
                number_ = register_number;
                known_ = true;
            }
            return port_;
        }

    private:
        bool known_ = false;
        float number_ = 0;
        std::uint16_t port_ = 0;
    };

    platform::Ports& ports_;
    RegisterPort data_port_;
    RegisterPort status_port_;
    std::vector<std::string> findings_;
};

}  // namespace torvelin::card
