// A stand-in for the Linux GPIO character device (the v2 interface), preloaded into runs of the
// built program. It answers open, ioctl and close on the chip paths a test names as the kernel
// does, and lists those chips when /dev is read; a card connector is wired behind the lines.
//
// TORVELIN_GPIO_DOUBLE lists the chips, separated by ';': a path, then options after commas:
//   name=NAME         the chip's kernel name (default: the path's last component)
//   label=LABEL       the chip's label (default "double-gpio")
//   lines=N           how many lines it has (default 54)
//   card=FILE         the card in the connector (default: none)
//   SIGNAL=N[:low]    which line the connector wires to reset, clock, vpp, power, data or
//                     present, and whether the signal is active at the low level (defaults:
//                     17 27 22 23 24 25:low, the present switch closing to ground)
//   busy=N:CONSUMER   line N is already requested by another program called CONSUMER
//   refuse=ERRNO      open fails with ENOENT, EACCES or ENODEV
//   removed_after=N   the chip goes away after N reads or writes of line values: the request's
//                     calls then fail with ENODEV, as after a USB adapter is unplugged
//   interrupted_after=N  after N reads or writes of line values, every one fails with EINTR,
//                     as in a driver that is always interrupted
// An input line that nothing drives reads its pull (up or down) when the request asked for
// one, and low when it did not.
// TORVELIN_GPIO_DOUBLE_LOG names a file that gets, per chip, "request CONSUMER OFFSETS outputs
// XX" when the lines are requested, "W 0378 XX" per write of line values and "R 0379 XX" per
// read (XX the connector's data register as the output lines set it, or the status register as
// the input lines give it), and "release outputs XX" when the request is closed.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/gpio.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/doubles/double_settings.hpp"
#include "tests/doubles/preloaded_calls.hpp"
#include "tests/doubles/wired_connector.hpp"

namespace {

using torvelin::doubles::errno_named;
using torvelin::doubles::next;
using torvelin::doubles::setting_entries;

using torvelin::doubles::data;
using torvelin::doubles::present;
using torvelin::doubles::Signal;
using torvelin::doubles::WiredConnector;

struct Line {
    bool requested = false;
    bool output = false;
    int pull = 0;             // +1 up, -1 down, 0 none
    bool active_low = false;  // values read and written are the inverse of the level
    bool level = false;
};

struct Chip {
    std::string path;
    std::string name;
    std::string label = "double-gpio";
    unsigned lines = 54;
    WiredConnector connector{
        {{{17, false}, {27, false}, {22, false}, {23, false}, {24, false}, {25, true}}}};
    std::map<unsigned, std::string> busy;
    int refuse = 0;
    long removed_after = -1;
    long interrupted_after = -1;

    std::vector<Line> state;
    long accesses = 0;
    bool removed = false;
};

struct Request {
    Chip* chip;
    std::vector<unsigned> offsets;
};

std::recursive_mutex lock;
std::vector<std::unique_ptr<Chip>>* chips = nullptr;
std::map<int, Chip*>* chip_files = nullptr;
std::map<int, Request>* requests = nullptr;
torvelin::doubles::RecordFile recorded;
int listing_tag;  // its address stands for the DIR of the faked /dev
std::size_t listing_next = 0;
dirent listing_entry;
dirent64 listing_entry64;

bool configuring = false;  // reading a card image opens files too: those pass through

void configure() {
    configuring = true;
    chips = new std::vector<std::unique_ptr<Chip>>;
    chip_files = new std::map<int, Chip*>;
    requests = new std::map<int, Request>;
    recorded.open_named_by("TORVELIN_GPIO_DOUBLE_LOG");
    for (const auto& [path, options] : setting_entries("TORVELIN_GPIO_DOUBLE")) {
        auto chip = std::make_unique<Chip>();
        chip->path = path;
        chip->name = chip->path.substr(chip->path.rfind('/') + 1);
        for (const auto& [key, value] : options) {
            if (chip->connector.wire(key, value)) continue;
            if (key == "name") {
                chip->name = value;
            } else if (key == "label") {
                chip->label = value;
            } else if (key == "lines") {
                chip->lines = static_cast<unsigned>(std::stoul(value));
            } else if (key == "card") {
                chip->connector.insert(value);
            } else if (key == "busy") {
                const std::size_t colon = value.find(':');
                chip->busy[static_cast<unsigned>(std::stoul(value.substr(0, colon)))] =
                    value.substr(colon + 1);
            } else if (key == "refuse") {
                chip->refuse = errno_named(value);
            } else if (key == "removed_after") {
                chip->removed_after = std::stol(value);
            } else if (key == "interrupted_after") {
                chip->interrupted_after = std::stol(value);
            } else {
                std::fprintf(stderr, "gpio double: unknown option %s\n", key.c_str());
                std::abort();
            }
        }
        chip->state.resize(chip->lines);
        chips->push_back(std::move(chip));
    }
    configuring = false;
}

void ensure_configured() {
    if (configuring) return;
    static std::once_flag once;
    std::call_once(once, configure);
}

Chip* chip_at(const char* path) {
    for (auto& chip : *chips)
        if (chip->path == path) return chip.get();
    return nullptr;
}

// --- The connector behind the lines -------------------------------------------------------

WiredConnector::Levels levels(const Chip& chip) {
    return [&chip](unsigned line) { return chip.state[line].level; };
}

// What an input line reads: the level the connector drives it to, else its pull, else low.
void settle_inputs(Chip& chip) {
    for (const Signal signal : {present, data}) {
        Line& line = chip.state[chip.connector[signal].line];
        if (line.output) continue;
        line.level = chip.connector.input_level(signal).value_or(line.pull > 0);
    }
}

// Counts an access of line values; the errno of its failure once the chip has gone or its calls
// are always interrupted, else 0.
int chip_fault(Chip& chip) {
    if (chip.interrupted_after >= 0 && chip.accesses >= chip.interrupted_after) return EINTR;
    if (chip.removed) return ENODEV;
    if (chip.removed_after >= 0 && chip.accesses >= chip.removed_after) {
        chip.removed = true;
        return ENODEV;
    }
    ++chip.accesses;
    return 0;
}

// --- The chip's calls ------------------------------------------------------------------------

bool zeroed(const void* memory, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(memory);
    for (std::size_t i = 0; i < size; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

std::uint64_t flags_of(const gpio_v2_line_config& config, std::size_t index) {
    for (std::size_t i = 0; i < config.num_attrs; ++i) {
        const auto& attribute = config.attrs[i];
        if (attribute.attr.id == GPIO_V2_LINE_ATTR_ID_FLAGS && (attribute.mask >> index) & 1)
            return attribute.attr.flags;
    }
    return config.flags;
}

bool output_value_of(const gpio_v2_line_config& config, std::size_t index) {
    for (std::size_t i = 0; i < config.num_attrs; ++i) {
        const auto& attribute = config.attrs[i];
        if (attribute.attr.id == GPIO_V2_LINE_ATTR_ID_OUTPUT_VALUES &&
            (attribute.mask >> index) & 1)
            return (attribute.attr.values >> index) & 1;
    }
    return false;
}

// The kernel's checks of one line's flags.
bool flags_valid(std::uint64_t flags) {
    const bool input = flags & GPIO_V2_LINE_FLAG_INPUT;
    const bool output = flags & GPIO_V2_LINE_FLAG_OUTPUT;
    if (input && output) return false;
    const int biases = !!(flags & GPIO_V2_LINE_FLAG_BIAS_PULL_UP) +
                       !!(flags & GPIO_V2_LINE_FLAG_BIAS_PULL_DOWN) +
                       !!(flags & GPIO_V2_LINE_FLAG_BIAS_DISABLED);
    if (biases > 1 || (biases == 1 && !input && !output)) return false;
    const bool drive = flags & (GPIO_V2_LINE_FLAG_OPEN_DRAIN | GPIO_V2_LINE_FLAG_OPEN_SOURCE);
    if (drive && !output) return false;
    const bool edges = flags & (GPIO_V2_LINE_FLAG_EDGE_RISING | GPIO_V2_LINE_FLAG_EDGE_FALLING);
    return !edges || input;
}

int request_lines(Chip& chip, gpio_v2_line_request& request) {
    if (request.num_lines == 0 || request.num_lines > GPIO_V2_LINES_MAX) return EINVAL;
    if (!zeroed(request.padding, sizeof request.padding)) return EINVAL;
    const gpio_v2_line_config& config = request.config;
    if (config.num_attrs > GPIO_V2_LINE_NUM_ATTRS_MAX ||
        !zeroed(config.padding, sizeof config.padding))
        return EINVAL;
    for (std::size_t i = 0; i < request.num_lines; ++i) {
        if (request.offsets[i] >= chip.lines) return EINVAL;
        if (!flags_valid(flags_of(config, i))) return EINVAL;
    }
    for (std::size_t i = 0; i < request.num_lines; ++i) {
        const unsigned offset = request.offsets[i];
        if (chip.busy.count(offset) || chip.state[offset].requested) return EBUSY;
        for (std::size_t j = 0; j < i; ++j)
            if (request.offsets[j] == offset) return EBUSY;
    }
    std::string offsets;
    for (std::size_t i = 0; i < request.num_lines; ++i) {
        const std::uint64_t flags = flags_of(config, i);
        Line& line = chip.state[request.offsets[i]];
        line.requested = true;
        line.output = flags & GPIO_V2_LINE_FLAG_OUTPUT;
        line.pull = (flags & GPIO_V2_LINE_FLAG_BIAS_PULL_UP)     ? 1
                    : (flags & GPIO_V2_LINE_FLAG_BIAS_PULL_DOWN) ? -1
                                                                 : 0;
        line.active_low = flags & GPIO_V2_LINE_FLAG_ACTIVE_LOW;
        if (line.output) line.level = output_value_of(config, i) != line.active_low;
        offsets += (i ? "," : "") + std::to_string(request.offsets[i]);
    }
    static const auto real_open = next<int (*)(const char*, int, ...)>("open");
    const int fd = real_open("/dev/null", O_RDWR | O_CLOEXEC);
    if (fd < 0) return errno;
    request.fd = fd;
    Request record{&chip, {}};
    for (std::size_t i = 0; i < request.num_lines; ++i)
        record.offsets.push_back(request.offsets[i]);
    (*requests)[fd] = record;
    recorded.line("request %s %s outputs %02X\n", request.consumer, offsets.c_str(),
                  chip.connector.drive(levels(chip)));
    return 0;
}

int line_info(const Chip& chip, gpio_v2_line_info& info) {
    if (info.offset >= chip.lines) return EINVAL;
    if (!zeroed(info.padding, sizeof info.padding)) return EINVAL;
    const unsigned offset = info.offset;
    std::memset(&info, 0, sizeof info);
    info.offset = offset;
    std::snprintf(info.name, sizeof info.name, "GPIO%u", offset);
    const Line& line = chip.state[offset];
    const auto busy = chip.busy.find(offset);
    if (busy != chip.busy.end()) {
        info.flags |= GPIO_V2_LINE_FLAG_USED;
        std::snprintf(info.consumer, sizeof info.consumer, "%s", busy->second.c_str());
    } else if (line.requested) {
        info.flags |= GPIO_V2_LINE_FLAG_USED;
        std::snprintf(info.consumer, sizeof info.consumer, "torvelin");
    }
    info.flags |= line.output ? GPIO_V2_LINE_FLAG_OUTPUT : GPIO_V2_LINE_FLAG_INPUT;
    if (line.active_low) info.flags |= GPIO_V2_LINE_FLAG_ACTIVE_LOW;
    return 0;
}

int chip_ioctl(Chip& chip, unsigned long command, void* argument) {
    switch (command) {
        case GPIO_GET_CHIPINFO_IOCTL: {
            auto* info = static_cast<gpiochip_info*>(argument);
            std::memset(info, 0, sizeof *info);
            std::snprintf(info->name, sizeof info->name, "%s", chip.name.c_str());
            std::snprintf(info->label, sizeof info->label, "%s", chip.label.c_str());
            info->lines = chip.lines;
            return 0;
        }
        case GPIO_V2_GET_LINEINFO_IOCTL:
            return line_info(chip, *static_cast<gpio_v2_line_info*>(argument));
        case GPIO_V2_GET_LINE_IOCTL:
            return request_lines(chip, *static_cast<gpio_v2_line_request*>(argument));
        default:
            return EINVAL;
    }
}

int request_ioctl(Request& request, unsigned long command, void* argument) {
    Chip& chip = *request.chip;
    auto& values = *static_cast<gpio_v2_line_values*>(argument);
    switch (command) {
        case GPIO_V2_LINE_GET_VALUES_IOCTL: {
            if (values.mask == 0) return EINVAL;
            if (const int fault = chip_fault(chip)) return fault;
            settle_inputs(chip);
            values.bits = 0;
            for (std::size_t i = 0; i < request.offsets.size(); ++i)
                if ((values.mask >> i) & 1 && chip.state[request.offsets[i]].level !=
                                                  chip.state[request.offsets[i]].active_low)
                    values.bits |= std::uint64_t{1} << i;
            recorded.line("R %04X %02X\n", torvelin::doubles::status_port,
                          chip.connector.status(levels(chip)));
            return 0;
        }
        case GPIO_V2_LINE_SET_VALUES_IOCTL: {
            if (values.mask == 0) return EINVAL;
            for (std::size_t i = 0; i < request.offsets.size(); ++i)
                if ((values.mask >> i) & 1 && !chip.state[request.offsets[i]].output) return EPERM;
            if (const int fault = chip_fault(chip)) return fault;
            for (std::size_t i = 0; i < request.offsets.size(); ++i)
                if ((values.mask >> i) & 1) {
                    Line& line = chip.state[request.offsets[i]];
                    line.level = (((values.bits >> i) & 1) != 0) != line.active_low;
                }
            recorded.line("W %04X %02X\n", torvelin::doubles::data_port,
                          chip.connector.drive(levels(chip)));
            return 0;
        }
        default:
            return EINVAL;
    }
}

int open_chip(const char* path, int flags, mode_t mode, torvelin::doubles::OpenCall real) {
    ensure_configured();
    std::lock_guard guard(lock);
    Chip* chip = chip_at(path);
    if (chip == nullptr) return real(path, flags, mode);
    if (chip->refuse != 0 || chip->removed) {
        errno = chip->refuse != 0 ? chip->refuse : ENOENT;
        return -1;
    }
    const int fd = real("/dev/null", O_RDWR | (flags & O_CLOEXEC), 0);
    if (fd >= 0) (*chip_files)[fd] = chip;
    return fd;
}

// The chips the faked /dev lists, as entries named like the kernel's.
const Chip* listed_chip(std::size_t index) {
    std::size_t seen = 0;
    for (const auto& chip : *chips) {
        if (chip->path.rfind("/dev/", 0) != 0) continue;
        if (seen++ == index) return chip.get();
    }
    return nullptr;
}

}  // namespace

extern "C" {

TORVELIN_DOUBLE_OPEN(open, open_chip)
TORVELIN_DOUBLE_OPEN(open64, open_chip)

int close(int fd) {
    static const auto real = next<int (*)(int)>("close");
    {
        std::lock_guard guard(lock);
        if (chip_files != nullptr) chip_files->erase(fd);
        if (requests != nullptr) {
            const auto found = requests->find(fd);
            if (found != requests->end()) {
                Chip& chip = *found->second.chip;
                recorded.line("release outputs %02X\n", chip.connector.drive(levels(chip)));
                for (const unsigned offset : found->second.offsets) {
                    chip.state[offset].requested = false;
                    chip.state[offset].active_low = false;
                }
                requests->erase(found);
            }
        }
    }
    return real(fd);
}

int ioctl(int fd, unsigned long command, ...) {
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    static const auto real = next<int (*)(int, unsigned long, ...)>("ioctl");
    ensure_configured();
    std::unique_lock guard(lock);
    int error;
    if (const auto chip = chip_files->find(fd); chip != chip_files->end()) {
        error = chip->second->removed ? ENODEV : chip_ioctl(*chip->second, command, argument);
    } else if (const auto request = requests->find(fd); request != requests->end()) {
        error = request_ioctl(request->second, command, argument);
    } else {
        guard.unlock();
        return real(fd, command, argument);
    }
    if (error == 0) return 0;
    errno = error;
    return -1;
}

DIR* opendir(const char* name) {
    static const auto real = next<DIR* (*)(const char*)>("opendir");
    ensure_configured();
    if (std::strcmp(name, "/dev") != 0 || chips->empty()) return real(name);
    std::lock_guard guard(lock);
    listing_next = 0;
    return reinterpret_cast<DIR*>(&listing_tag);
}

dirent* readdir(DIR* directory) {
    static const auto real = next<dirent* (*)(DIR*)>("readdir");
    if (directory != reinterpret_cast<DIR*>(&listing_tag)) return real(directory);
    std::lock_guard guard(lock);
    const Chip* chip = listed_chip(listing_next++);
    if (chip == nullptr) return nullptr;
    std::memset(&listing_entry, 0, sizeof listing_entry);
    std::snprintf(listing_entry.d_name, sizeof listing_entry.d_name, "%s",
                  chip->path.substr(5).c_str());
    listing_entry.d_type = DT_CHR;
    return &listing_entry;
}

dirent64* readdir64(DIR* directory) {
    static const auto real = next<dirent64* (*)(DIR*)>("readdir64");
    if (directory != reinterpret_cast<DIR*>(&listing_tag)) return real(directory);
    const dirent* entry = readdir(directory);
    if (entry == nullptr) return nullptr;
    std::memset(&listing_entry64, 0, sizeof listing_entry64);
    std::snprintf(listing_entry64.d_name, sizeof listing_entry64.d_name, "%s", entry->d_name);
    listing_entry64.d_type = entry->d_type;
    return &listing_entry64;
}

int closedir(DIR* directory) {
    static const auto real = next<int (*)(DIR*)>("closedir");
    if (directory == reinterpret_cast<DIR*>(&listing_tag)) return 0;
    return real(directory);
}

}  // extern "C"
