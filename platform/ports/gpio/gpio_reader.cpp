#include "platform/ports/gpio/gpio_reader.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/gpio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "language/words.hpp"
#include "platform/crash_call.hpp"
#include "platform/interrupted_calls.hpp"
#include "platform/ports/ioctl_retrying.hpp"
#include "platform/ports/port_failure.hpp"
#include "platform/setup_error.hpp"

namespace torvelin::platform {

// Said on standard error, in the user's language.
using language::in_users_language::words;

namespace {

constexpr const char* device_directory = "/dev";
constexpr const char* chip_prefix = "gpiochip";
constexpr const char* consumer_name = "torvelin";

// The request holds the signals in their own order, so bit i of a value mask is signal i.
constexpr std::uint64_t output_mask = (1u << reader_output_count) - 1;
constexpr std::uint64_t bit_of(ReaderSignal signal) {
    return std::uint64_t{1} << static_cast<unsigned>(signal);
}

std::string cause_of(int error) {
    return words.system_error(error);
}

bool all_digits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// An open chip, closed when it goes; the line request outlives it.
class ChipFile {
public:
    explicit ChipFile(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {}
    ~ChipFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    ChipFile(const ChipFile&) = delete;
    ChipFile& operator=(const ChipFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

std::optional<gpiochip_info> chip_info(const ChipFile& chip) {
    gpiochip_info info{};
    if (ioctl_retrying(chip.fd(), GPIO_GET_CHIPINFO_IOCTL, &info) < 0) return std::nullopt;
    return info;
}

[[noreturn]] void refuse_open(const std::string& path, int error) {
    if (error == ENOENT)
        throw SetupError(path + ": " +
                         language::fill(words("no such GPIO chip ({1})"), {cause_of(error)}));
    if (error == EACCES || error == EPERM) {
        throw SetupError(path + ": " + cause_of(error) +
                         words(" (members of the gpio group may use the chip: sudo adduser "
                               "$USER gpio, then log in again; docs/readers.md gives the udev "
                               "rule that makes the group)"));
    }
    throw SetupError(path + ": " + cause_of(error));
}

struct ChipSeen {
    std::string path;
    std::string name;
    std::string label;
};

struct ChipScan {
    std::vector<ChipSeen> chips;
    std::optional<std::pair<std::string, int>> refused;  // the first chip that would not open
};

ChipScan scan_chips() {
    DIR* directory = ::opendir(device_directory);
    if (directory == nullptr) {
        throw SetupError(std::string(device_directory) + ": " + cause_of(errno));
    }
    ChipScan scan;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(chip_prefix) || !all_digits(name.substr(std::strlen(chip_prefix)))) {
            continue;
        }
        const std::string path = std::string(device_directory) + "/" + std::string(name);
        const ChipFile chip(path);
        if (chip.fd() < 0) {
            if (!scan.refused) scan.refused.emplace(path, errno);
            continue;
        }
        if (const auto info = chip_info(chip))
            scan.chips.push_back({path, info->name, info->label});
    }
    ::closedir(directory);
    std::sort(scan.chips.begin(), scan.chips.end(),
              [](const ChipSeen& a, const ChipSeen& b) { return a.path < b.path; });
    return scan;
}

std::string chips_listed(const ChipScan& scan) {
    if (scan.chips.empty()) return words("this machine shows no GPIO chip in /dev");
    std::string listed = words("chips:");
    for (const ChipSeen& chip : scan.chips) listed += " " + chip.name + " \"" + chip.label + "\"";
    return listed;
}

// The device whose label (or kernel name) is `label`, among the chips of /dev.
std::string find_chip_by_label(std::string_view label) {
    const ChipScan scan = scan_chips();
    for (const ChipSeen& chip : scan.chips)
        if (chip.label == label || chip.name == label) return chip.path;
    // A chip that would not open may be the one: its refusal says more than "not found".
    if (scan.refused) refuse_open(scan.refused->first, scan.refused->second);
    throw SetupError(language::fill(words("{1}: no GPIO chip has that label ({2})"),
                                    {label, chips_listed(scan)}));
}

std::string chip_path(std::string_view chip) {
    if (chip.empty()) {
        throw SetupError(language::fill(
            words("\"gpio:\" names no chip ({1}; gpio:gpiochip0, gpio:/dev/gpiochip0 or "
                  "gpio:LABEL)"),
            {chips_listed(scan_chips())}));
    }
    if (chip.find('/') != std::string_view::npos) return std::string(chip);
    if (all_digits(chip))
        return std::string(device_directory) + "/" + chip_prefix + std::string(chip);
    if (chip.starts_with(chip_prefix) && all_digits(chip.substr(std::strlen(chip_prefix)))) {
        return std::string(device_directory) + "/" + std::string(chip);
    }
    return find_chip_by_label(chip);
}

// The signal whose line another program holds, told by the chip's line information.
std::string holder_of_busy_lines(const ChipFile& chip, const ReaderWiring& wiring) {
    for (std::size_t i = 0; i < reader_signal_count; ++i) {
        gpio_v2_line_info info{};
        info.offset = wiring.lines[i].number;
        if (ioctl_retrying(chip.fd(), GPIO_V2_GET_LINEINFO_IOCTL, &info) < 0) continue;
        if ((info.flags & GPIO_V2_LINE_FLAG_USED) == 0) continue;
        const std::string consumer =
            info.consumer[0] ? info.consumer : words("an unnamed consumer");
        return language::fill(
            words("line {1} ({2}) is already used by \"{3}\""),
            {std::to_string(info.offset), signal_name(static_cast<ReaderSignal>(i)), consumer});
    }
    return words("a line is already used by another program");
}

}  // namespace

ReaderWiring default_gpio_wiring() {
    ReaderWiring wiring;
    wiring[ReaderSignal::reset] = {17, false};
    wiring[ReaderSignal::clock] = {27, false};
    wiring[ReaderSignal::vpp] = {22, false};
    wiring[ReaderSignal::power] = {23, false};
    wiring[ReaderSignal::data] = {24, false};
    wiring[ReaderSignal::present] = {25, true};
    return wiring;
}

GpioReader::GpioReader(std::string_view chip, const ReaderWiring& wiring)
    : device_(chip_path(chip)), wiring_(wiring) {
    const ChipFile file(device_);
    if (file.fd() < 0) refuse_open(device_, errno);
    const auto info = chip_info(file);
    if (!info)
        throw SetupError(device_ + ": " +
                         language::fill(words("no GPIO chip ({1})"), {cause_of(errno)}));
    for (std::size_t i = 0; i < reader_signal_count; ++i) {
        if (wiring_.lines[i].number >= info->lines) {
            throw SetupError(device_ + ": " +
                             language::fill(words("line {1} ({2}) is past the chip's {3} lines"),
                                            {std::to_string(wiring_.lines[i].number),
                                             signal_name(static_cast<ReaderSignal>(i)),
                                             std::to_string(info->lines)}));
        }
    }

    gpio_v2_line_request request{};
    for (std::size_t i = 0; i < reader_signal_count; ++i)
        request.offsets[i] = wiring_.lines[i].number;
    request.num_lines = reader_signal_count;
    std::strncpy(request.consumer, consumer_name, sizeof request.consumer - 1);
    // The kernel turns each line's signal into its level (GPIO_V2_LINE_FLAG_ACTIVE_LOW): the
    // values read and written here are the signals, active or not.
    request.config.flags = GPIO_V2_LINE_FLAG_INPUT;
    const auto add_attribute = [&request](std::uint64_t mask, auto set) {
        if (mask == 0) return;
        gpio_v2_line_config_attribute& attribute = request.config.attrs[request.config.num_attrs++];
        set(attribute.attr);
        attribute.mask = mask;
    };
    const auto flags_for = [&add_attribute](std::uint64_t mask, std::uint64_t flags) {
        add_attribute(mask, [flags](gpio_v2_line_attribute& attr) {
            attr.id = GPIO_V2_LINE_ATTR_ID_FLAGS;
            attr.flags = flags;
        });
    };
    std::uint64_t low_outputs = 0;
    for (std::size_t i = 0; i < reader_output_count; ++i)
        if (wiring_.lines[i].active_low) low_outputs |= std::uint64_t{1} << i;
    flags_for(low_outputs, GPIO_V2_LINE_FLAG_OUTPUT | GPIO_V2_LINE_FLAG_ACTIVE_LOW);
    flags_for(output_mask & ~low_outputs, GPIO_V2_LINE_FLAG_OUTPUT);
    // The outputs start inactive, so the card is never powered before the dialogue asks.
    add_attribute(output_mask, [](gpio_v2_line_attribute& attr) {
        attr.id = GPIO_V2_LINE_ATTR_ID_OUTPUT_VALUES;
        attr.values = 0;
    });
    // The present switch needs no resistor of its own: the chip pulls the line to the level at
    // which the switch reads open (chips without bias settings ignore this).
    const bool present_low = wiring_[ReaderSignal::present].active_low;
    flags_for(bit_of(ReaderSignal::present),
              GPIO_V2_LINE_FLAG_INPUT |
                  (present_low ? GPIO_V2_LINE_FLAG_ACTIVE_LOW | GPIO_V2_LINE_FLAG_BIAS_PULL_UP
                               : GPIO_V2_LINE_FLAG_BIAS_PULL_DOWN));
    if (wiring_[ReaderSignal::data].active_low)
        flags_for(bit_of(ReaderSignal::data),
                  GPIO_V2_LINE_FLAG_INPUT | GPIO_V2_LINE_FLAG_ACTIVE_LOW);
    if (ioctl_retrying(file.fd(), GPIO_V2_GET_LINE_IOCTL, &request) < 0) {
        const int error = errno;
        if (error == EBUSY) {
            throw SetupError(device_ + ": " + holder_of_busy_lines(file, wiring_) + " (" +
                             cause_of(error) + ")");
        }
        throw SetupError(device_ + ": " + words("line request: ") + cause_of(error));
    }
    lines_fd_ = request.fd;
    gpio_v2_line_values at_rest{};
    at_rest.mask = output_mask;
    at_rest.bits = 0;
    keep_crash_ioctl(lines_fd_, GPIO_V2_LINE_SET_VALUES_IOCTL, &at_rest, sizeof at_rest);
}

GpioReader::~GpioReader() {
    forget_crash_call(lines_fd_);
    // Released lines keep their last levels: the card is powered down before they go.
    if (driven_ != ReaderOutputs{}) set_outputs(ReaderOutputs{});
    ::close(lines_fd_);
}

bool GpioReader::set_outputs(const ReaderOutputs& outputs) noexcept {
    const bool active[reader_output_count] = {outputs.reset, outputs.clock, outputs.vpp,
                                              outputs.power};
    gpio_v2_line_values values{};
    values.mask = output_mask;
    for (std::size_t i = 0; i < reader_output_count; ++i)
        if (active[i]) values.bits |= std::uint64_t{1} << i;
    if (ioctl_retrying(lines_fd_, GPIO_V2_LINE_SET_VALUES_IOCTL, &values) < 0) return false;
    driven_ = outputs;
    return true;
}

void GpioReader::drive(const ReaderOutputs& outputs) {
    if (set_outputs(outputs)) return;
    end_if_given_up(errno);
    throw PortFailure(device_ + ": " + words("line write: ") + cause_of(errno));
}

ReaderInputs GpioReader::sense() {
    gpio_v2_line_values values{};
    values.mask = bit_of(ReaderSignal::data) | bit_of(ReaderSignal::present);
    if (ioctl_retrying(lines_fd_, GPIO_V2_LINE_GET_VALUES_IOCTL, &values) < 0) {
        end_if_given_up(errno);
        throw PortFailure(device_ + ": " + words("line read: ") + cause_of(errno));
    }
    return {(values.bits & bit_of(ReaderSignal::present)) != 0,
            (values.bits & bit_of(ReaderSignal::data)) != 0};
}

}  // namespace torvelin::platform
