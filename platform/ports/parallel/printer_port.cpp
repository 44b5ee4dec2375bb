/*
 * Finds the parallel port a printer device prints on. The path must first prove to be a character
 * device of the printer driver; its minor number then names an entry on the bus, whose real place
 * below a port's directory gives the port number.
 */
#include "platform/ports/parallel/printer_port.hpp"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <charconv>
#include <string>
#include <system_error>

namespace torvelin::platform {

namespace {

constexpr unsigned printer_major = 6;  // the kernel's lp driver
constexpr std::string_view port_prefix = "parport";

}  // namespace

std::optional<int> parallel_port_of_printer_number(unsigned printer_number,
                                                   const std::filesystem::path& parport_bus) {
    std::error_code error;
    // The bus entry may be a link, so it is resolved before its parent is taken: a real path
    // ending in parport1/lp.0 gives 1.
    const auto device =
        std::filesystem::canonical(parport_bus / ("lp." + std::to_string(printer_number)), error);
    if (error) return static_cast<int>(printer_number);
    const std::string port = device.parent_path().filename().string();
    int number = -1;
    if (!port.starts_with(port_prefix)) return std::nullopt;
    const char* digits = port.data() + port_prefix.size();
    const auto [end, failed] = std::from_chars(digits, port.data() + port.size(), number);
    // The digits must run to the end of the name: parport1x is refused, and so is a bare parport.
    if (failed != std::errc() || end != port.data() + port.size()) return std::nullopt;
    return number;
}

std::optional<int> parallel_port_of_printer(const std::filesystem::path& printer,
                                            const std::filesystem::path& parport_bus) {
    struct stat status {};
    if (::stat(printer.c_str(), &status) != 0 || !S_ISCHR(status.st_mode) ||
        major(status.st_rdev) != printer_major) {
        return std::nullopt;
    }
    return parallel_port_of_printer_number(minor(status.st_rdev), parport_bus);
}

}  // namespace torvelin::platform
