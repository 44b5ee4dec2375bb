/*
 * Passes console text on through write_byte, so the column count follows every byte.
 */
#include "runtime/files/device_records.hpp"

namespace torvelin::runtime {

void ConsoleDevice::write_text(const Text& text) {
    for (char c : text) write_byte(static_cast<std::uint8_t>(c));
}

void ConsoleDevice::write_byte(std::uint8_t byte) {
    // FFh is not sent, yet next_column still receives it.
    if (byte != 0xFF) console_.write_byte(byte);
    column_ = next_column(column_, byte);
}

void ConsoleDevice::line_end() {
    write_byte(0x0D);
    write_byte(0x0A);
}

}  // namespace torvelin::runtime
