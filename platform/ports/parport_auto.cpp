/*
 * Finds the parallel ports the driver lists and routes each access to the one whose registers
 * cover the port number. The search builds a table from base address to device once; reads and
 * writes then look their target up in it at every access. A listing directory that cannot be
 * opened gives an empty table, while an unusable base address file ends the search with
 * SetupError.
 */
#include "platform/ports/parport_auto.hpp"

#include <cctype>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/ports/parport_device.hpp"
#include "platform/setup_error.hpp"

namespace torvelin::platform {

namespace {

// Takes parport0 and parport12, but neither a bare parport nor a name with anything but digits
// after it.
bool is_port_listing(const std::string& name) {
    const std::string prefix = "parport";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    }
    return true;
}

// The driver writes the base address in decimal, followed by the upper range's base.
std::uint16_t read_base_address(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw SetupError(file.string() + ": cannot be read");
    unsigned long base = 0;
    // Read into a wider type first, so that 65536 is refused here rather than cut down to 0 by the
    // cast.
    if (!(in >> base) || base > 0xFFFF) {
        throw SetupError(file.string() + ": no base address in it");
    }
    return static_cast<std::uint16_t>(base);
}

}  // namespace

// The first entry that covers the number wins; the target only borrows the device, which the table
// goes on owning.
std::optional<ParportAuto::Target> ParportAuto::find(std::uint16_t port) const {
    for (const auto& [base, parallel_port] : ports_by_base_) {
        if (const auto which = register_at(base, port)) return Target{parallel_port.get(), *which};
    }
    return std::nullopt;
}

void ParportAuto::write(std::uint16_t port, std::uint8_t value) {
    if (const auto target = find(port)) target->port->write_register(target->which, value);
}

std::uint8_t ParportAuto::read(std::uint16_t port) {
    const auto target = find(port);
    return target ? target->port->read_register(target->which) : 0x00;
}

std::unique_ptr<ParportAuto> find_parallel_ports(const std::filesystem::path& driver_dir,
                                                 const std::filesystem::path& device_dir,
                                                 const ClaimWait& wait) {
    std::map<std::uint16_t, std::unique_ptr<ParallelPort>> ports;
    std::error_code error;
    std::filesystem::directory_iterator listing(driver_dir, error);
    if (!error) {
        for (const auto& entry : listing) {
            const std::string name = entry.path().filename().string();
            if (!is_port_listing(name)) continue;
            const std::uint16_t base = read_base_address(entry.path() / "base-addr");
            // When two ports give the same base, emplace keeps the one listed first and the later
            // device is destroyed at once.
            ports.emplace(base,
                          std::make_unique<ParportDevice>((device_dir / name).string(), wait));
        }
    }
    return std::make_unique<ParportAuto>(std::move(ports));
}

}  // namespace torvelin::platform
