#pragma once

#include <memory>
#include <string_view>

#include "platform/host/environment.hpp"
#include "platform/ports/ports.hpp"

namespace torvelin::platform {

// The readers driven line by line, for machines without a parallel port:
//   "gpio:CHIP"          the lines of a Linux GPIO chip, as TORVELIN_GPIO_LINES wires them;
//   "ftdi:" or "ftdi:DESCRIPTION"  the pins of an FTDI USB adapter in bit-bang mode (the
//                        first one found, or the one described), as TORVELIN_FTDI_PINS wires
//                        them.
// Null when `choice` names neither. Throws SetupError "VARIABLE: CAUSE", naming TORVELIN_PORT
// or the wiring variable, when the reader cannot be used.
std::unique_ptr<Ports> make_reader_ports(std::string_view choice,
                                         const EnvironmentLookup& environment);

}  // namespace torvelin::platform
