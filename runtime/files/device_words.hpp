#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace torvelin::runtime {

// The device words and the device-kind code that an open-file record of each holds. A file-system
// name has kind 0.
enum class DeviceWord : std::uint8_t {
    kybd = 0xFF,
    scrn = 0xFE,
    cons = 0xFD,
    com1 = 0xFC,
    com2 = 0xFB,
    lpt1 = 0xFA,
    lpt2 = 0xF9,
    lpt3 = 0xF8,
    pipe = 0xF7,
};

// The device word of a device name: five characters at least, the fifth a colon, the first four
// a device word in any letter case. Nothing for every other name.
std::optional<DeviceWord> device_word_of(std::string_view name);

// 1 to 3 for the printer words, 0 for the others.
int printer_number(DeviceWord word);

// The checks of a device's open for output that come before any device is touched: raises
// error 54 for the keyboard, 64 for an option text after a printer or serial word that they
// refuse, 68 for the pipe. The text after the colon is examined only by the printer and serial
// words.
void check_device_open(DeviceWord word, std::string_view text_after_colon);

}  // namespace torvelin::runtime
