#include "card/card_link.hpp"

#include <cstdio>
#include <optional>

#include "encoding/hex_digits.hpp"
#include "language/words.hpp"
#include "platform/ports/port_failure.hpp"
#include "runtime/common/run_time_error.hpp"
#include "runtime/numbers/floating_point.hpp"

namespace torvelin::card {

// Said on standard error, in the user's language.
using language::in_users_language::words;

namespace {

// Far outside the 32-bit range the rounding itself would raise the error.
constexpr float beyond_any_port = 1.0e6f;

std::optional<std::uint16_t> port_number_if_any(float register_number) {
    if (!(register_number > -beyond_any_port && register_number < beyond_any_port)) {
        return std::nullopt;
    }
    const std::int32_t n = runtime::round_to_integer32(register_number);
    if (n >= 0 && n <= 65535) return static_cast<std::uint16_t>(n);
    if (n >= -32768 && n <= -1) return static_cast<std::uint16_t>(n + 65536);
    return std::nullopt;
}

}  // namespace

std::uint16_t port_number(float register_number) {
    if (const auto port = port_number_if_any(register_number)) return *port;
    runtime::raise_error(runtime::Error::overflow);
}

void CardLink::expect_base(float port_address) {
    // A number that is no port number raises its error at the first access, as it always has.
    if (const auto base = port_number_if_any(port_address)) ports_.expect_base(*base);
}

void CardLink::write_data(float data_register, std::uint8_t value) {
    ports_.write(data_port_.of(data_register), value);
}

float CardLink::read_card_bit(float status_register) {
    const std::uint16_t port = status_port_.of(status_register);
    const std::uint8_t status = ports_.read(port);
    if ((status & card_present_mask) == 0) {
        throw platform::PortFailure(
            language::fill(words("the card left the reader during the reading (status bit 7, the "
                                 "card-present switch, read 0 at port {1}): the file keeps only "
                                 "the bits read before"),
                           {encoding::hex_text(port, 4)}));
    }
    return static_cast<float>(status & card_bit_mask);
}

void CardLink::note_finished_read(const runtime::Text& file_name, int ones) {
    if (ones != 0 && ones != 256) return;
    findings_.push_back(language::fill(
        words("{1}: all 256 bits read {2}, which no card gives: usually the card gets no supply, "
              "the supply or card-present polarity is the other way round, or the card's contacts "
              "do not touch"),
        {std::string(file_name), ones == 0 ? "0" : "1"}));
}

float CardLink::read_status(float status_register, std::uint8_t mask) {
    const std::uint8_t status = ports_.read(status_port_.of(status_register));
    const auto sample = static_cast<std::int32_t>(status) & mask;
    return static_cast<float>(sample);
}

}  // namespace torvelin::card
