#pragma once

#include <filesystem>
#include <optional>

namespace torvelin::platform {

// The number N of the parallel port (parportN) on which a printer device of the kernel's printer
// driver (lpM, a character device of major 6) prints, or nothing when the path is no such device.
// The driver's device lp.M on the parallel-port bus sits below its port; where the bus does not
// show it, lpM is taken to print on parportM, as the driver pairs them when it takes every port.
std::optional<int> parallel_port_of_printer(
    const std::filesystem::path& printer,
    const std::filesystem::path& parport_bus = "/sys/bus/parport/devices");

// The same from the printer's minor number M.
std::optional<int> parallel_port_of_printer_number(unsigned printer_number,
                                                   const std::filesystem::path& parport_bus);

}  // namespace torvelin::platform
