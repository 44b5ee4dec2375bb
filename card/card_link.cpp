#include "card/card_link.hpp"

#include "runtime/numbers/floating_point.hpp"
#include "runtime/run_time_error.hpp"

namespace torvelin::card {

std::uint16_t port_number(float register_number) {
    const std::int32_t n = runtime::round_to_integer32(register_number);
    if (n >= 0 && n <= 65535) return static_cast<std::uint16_t>(n);
    if (n >= -32768 && n <= -1) return static_cast<std::uint16_t>(n + 65536);
    runtime::raise_error(runtime::Error::overflow);
}

void CardLink::write_data(float data_register, std::uint8_t value) {
    ports_.write(data_port_.of(data_register), value);
}

float CardLink::read_status(float status_register, std::uint8_t mask) {
    const std::uint8_t status = ports_.read(status_port_.of(status_register));
    const auto sample = static_cast<std::int32_t>(status) & mask;
    return static_cast<float>(sample);
}

}  // namespace torvelin::card
