#pragma once

#include <string>
#include <string_view>

namespace torvelin::platform {

// An FTDI device as its user names it, with the ids as lsusb prints them (hexadecimal, leading
// zeros and all): "i:VENDOR:PRODUCT", "i:VENDOR:PRODUCT:INDEX", "s:VENDOR:PRODUCT:SERIAL" or
// "d:BUS/DEVICE". Returns the same device in the form libftdi's own parser reads, which takes a
// leading 0 for octal: the ids with "0x", the numbers in plain decimal. Throws SetupError
// "\"TEXT\": CAUSE" for any other text.
std::string libftdi_description(std::string_view description);

}  // namespace torvelin::platform
