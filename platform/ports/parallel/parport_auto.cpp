/*
 * Routes accesses made by I/O address to the parallel port drivers found on this machine.
 * find_parallel_ports() builds the sorted list once, keeping ports that could not be set up
 * together with the reason. Each access then goes through find(), which turns the address into a
 * port and a register, and usable(), which throws that reason if the port has no device.
 * typed_port_ follows the base last typed or written, and unmatched addresses are saved for
 * findings().
 */
#include "platform/ports/parallel/parport_auto.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>
#include <system_error>

#include "language/words.hpp"
#include "platform/ports/parallel/parport_device.hpp"
#include "platform/ports/parallel/port_address_text.hpp"
#include "platform/ports/port_failure.hpp"
#include "platform/setup_error.hpp"

namespace torvelin::platform {

// Said on standard error, in the user's language.
using language::in_users_language::words;

namespace {

constexpr std::string_view listing_prefix = "parport";

// Entries of the directory that are not "parport" followed by digits alone are passed over,
// "parport" itself among them.
bool is_port_listing(const std::string& name) {
    if (name.size() <= listing_prefix.size() || !name.starts_with(listing_prefix)) return false;
    return std::all_of(name.begin() + listing_prefix.size(), name.end(),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
}

// parport2 before parport10: the driver's numbers, whatever their length.
bool listed_before(const ListedPort& a, const ListedPort& b) {
    return a.name.size() != b.name.size() ? a.name.size() < b.name.size() : a.name < b.name;
}

// The driver writes the base address in decimal, followed by the upper range's base.
std::uint16_t read_base_address(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw SetupError(language::fill(words("{1}: cannot be read"), {file.string()}));
    unsigned long base = 0;
    // Extraction stops after the first number, so the second one on the line is never read. The
    // limit makes the narrowing below exact.
    if (!(in >> base) || base > 0xFFFF) {
        throw SetupError(language::fill(words("{1}: no base address in it"), {file.string()}));
    }
    return static_cast<std::uint16_t>(base);
}

}  // namespace

// Ports whose base could not be read match no address. The target points into ports_, so it holds
// only as long as that list is left unchanged.
std::optional<ParportAuto::Target> ParportAuto::find(std::uint16_t port) {
    for (ListedPort& listed : ports_) {
        if (!listed.base) continue;
        if (const auto which = register_at(*listed.base, port)) return Target{&listed, *which};
    }
    return std::nullopt;
}

// The reason found at setup is thrown at the first use instead, so one unusable port does not keep
// the others from working.
ParallelPort& ParportAuto::usable(ListedPort& listed) {
    if (!listed.port) throw PortFailure(listed.unusable);
    return *listed.port;
}

void ParportAuto::write(std::uint16_t port, std::uint8_t value) {
    if (const auto target = find(port)) {
        // Set before usable() may throw, so typed_port_ can name a port without a device.
        if (target->which == ParallelRegister::data) typed_port_ = target->listed;
        usable(*target->listed).write_register(target->which, value);
    } else {
        // The data register is written first: its port is the base the operator typed.
        unmatched_bases_.insert(port);
    }
}

std::uint8_t ParportAuto::read(std::uint16_t port) {
    const auto target = find(port);
    // An address that matches no port reads 00h and, unlike a write, is not added to the findings.
    return target ? usable(*target->listed).read_register(target->which) : 0x00;
}

void ParportAuto::expect_base(std::uint16_t base) {
    const auto target = find(base);
    // Cleared first, so a base that matches nothing does not leave the earlier port as the typed
    // one. An address that hits a status or control register, such as 379h on a port at 378h, is
    // treated as unmatched too.
    typed_port_ = nullptr;
    if (target && target->which == ParallelRegister::data) {
        typed_port_ = target->listed;
        usable(*target->listed).check_available();
    } else {
        unmatched_bases_.insert(base);
    }
}

bool ParportAuto::drives_parallel_port(int number) const {
    // The device is tested because a typed port may be unusable. A port without a number compares
    // unequal to every number.
    return typed_port_ != nullptr && typed_port_->port &&
           typed_port_->port->port_number() == number;
}

std::string ParportAuto::findings() const {
    if (unmatched_bases_.empty()) return {};
    std::string text =
        language::fill(words("no parallel port {1}"), {typed_addresses_text(unmatched_bases_)});
    if (ports_.empty()) {
        return text + words(
                          "; this machine has no parallel port that the kernel knows of (sudo "
                          "modprobe parport_pc ppdev loads its drivers)");
    }
    text += words("; this machine has ");
    bool first = true;
    for (const ListedPort& listed : ports_) {
        if (!first) text += ", ";
        first = false;
        text += listed.name;
        // Left empty when the base is unknown, which gives "parport1 (unusable: ...)" where a
        // working port reads "parport0 at 888 (378h)".
        std::string about = listed.base ? port_address_text(*listed.base) : "";
        if (!listed.port) {
            // "888 (378h)" becomes "888 (378h, unusable: ...)".
            about = about.empty()
                        ? language::fill(words("(unusable: {1})"), {listed.unusable})
                        : about.substr(0, about.size() - 1) +
                              language::fill(words(", unusable: {1})"), {listed.unusable});
        }
        if (!about.empty())
            text += (listed.base ? language::fill(words(" at {1}"), {about}) : " " + about);
    }
    return text;
}

std::unique_ptr<ParportAuto> find_parallel_ports(const std::filesystem::path& driver_dir,
                                                 const std::filesystem::path& device_dir,
                                                 const ClaimWait& wait) {
    std::vector<ListedPort> ports;
    std::error_code error;
    // With an error code the constructor does not throw: a missing directory leaves the list
    // empty, and findings() then says that the kernel knows of no port.
    std::filesystem::directory_iterator listing(driver_dir, error);
    if (!error) {
        for (const auto& entry : listing) {
            ListedPort listed{entry.path().filename().string(), std::nullopt, nullptr, {}};
            if (!is_port_listing(listed.name)) continue;
            // The base is read before the device is set up. If only the device fails, the address
            // still matches and its use reports the reason; if the base fails, no device is made
            // and the port appears just in the findings.
            try {
                listed.base = read_base_address(entry.path() / "base-addr");
                listed.port = std::make_unique<ParportDevice>((device_dir / listed.name).string(),
                                                              wait, driver_dir);
            } catch (const SetupError& unusable) {
                listed.unusable = unusable.what();
            }
            ports.push_back(std::move(listed));
        }
    }
    // Directory entries come in no set order; sorting keeps the findings, and the port that find()
    // tries first, the same from run to run.
    std::sort(ports.begin(), ports.end(), listed_before);
    return std::make_unique<ParportAuto>(std::move(ports));
}

}  // namespace torvelin::platform
