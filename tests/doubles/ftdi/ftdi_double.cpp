// A stand-in for libftdi1, preloaded into runs of the built program in place of the library's
// calls that the program makes. It answers as libftdi documents them, for the FTDI chips a test
// puts on a simulated USB, with a card connector wired behind one chip's pins: in asynchronous
// bit-bang mode a byte written sets the output pins, a read of the pins gives every pin's level;
// a pin that is no output reads high (the chip's pull-ups) unless the connector drives it.
//
// TORVELIN_FTDI_DOUBLE lists the chips, separated by ';': VENDOR:PRODUCT in hexadecimal, then
// options after commas:
//   serial=TEXT       its serial number (default FT0001)
//   product=TEXT      its product string (default "FT232R USB UART")
//   bus=N, address=N  where it sits on the USB (default 1 and 2)
//   card=FILE         a connector wired to its pins, holding that card (default: none wired)
//   SIGNAL=N[:low]    which pin the connector wires to reset, clock, vpp, power, data or
//                     present, and whether the signal is active at the low level (defaults:
//                     0 1 2 3:low 4 5:low)
//   refuse=WHY        opening it fails: "permission" (the user may not open the USB device, so
//                     its strings cannot be read either) or "claim" (another driver or program
//                     holds it; its strings are still read, as libusb opens it without a claim)
//   no_bitbang        the chip refuses bit-bang mode
//   unplug_after=N    it is unplugged after N writes or reads of the pins: every later transfer
//                     fails
// The item "no_usb" instead of a chip makes libusb fail to start, so ftdi_new gives nothing.
// TORVELIN_FTDI_DOUBLE_LOG names a file that gets one line per call that reaches the chip:
// "open VVVV:PPPP SERIAL", "latency N", "baudrate N", "bitmode bitbang MM" (MM the output
// pins) or "bitmode reset", then "connector XX" (the data register as the pins now set it),
// "W 0378 XX" per write (the data register after it), "R 0379 XX" per read of the pins (the
// status register as the connector's wiring gives it), "close".
#include <ftdi.h>
#include <libusb.h>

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

using torvelin::doubles::setting_entries;

using torvelin::doubles::data;
using torvelin::doubles::present;
using torvelin::doubles::Signal;
using torvelin::doubles::WiredConnector;

struct Chip {
    int vendor = 0;
    int product = 0;
    std::string serial = "FT0001";
    std::string product_text = "FT232R USB UART";
    unsigned bus = 1;
    unsigned address = 2;
    bool wired = false;
    WiredConnector connector{
        {{{0, false}, {1, false}, {2, false}, {3, true}, {4, false}, {5, true}}}};
    std::string refuse;
    bool bitbang_refused = false;
    long unplug_after = -1;

    bool open = false;
    bool bitbang = false;
    unsigned char outputs = 0;  // the pins driven, in bit-bang mode
    unsigned char latch = 0;    // the last byte written
    long accesses = 0;
    bool unplugged = false;
};

struct Context {
    Chip* chip = nullptr;
    const char* error = "";
};

std::recursive_mutex lock;
std::vector<std::unique_ptr<Chip>>* chips = nullptr;
std::map<ftdi_context*, Context>* contexts = nullptr;
bool usb_fails = false;
torvelin::doubles::RecordFile recorded;

void configure() {
    chips = new std::vector<std::unique_ptr<Chip>>;
    contexts = new std::map<ftdi_context*, Context>;
    recorded.open_named_by("TORVELIN_FTDI_DOUBLE_LOG");
    for (const auto& [ids, options] : setting_entries("TORVELIN_FTDI_DOUBLE")) {
        if (ids == "no_usb") {
            usb_fails = true;
            continue;
        }
        auto chip = std::make_unique<Chip>();
        const std::size_t colon = ids.find(':');
        chip->vendor = std::stoi(ids.substr(0, colon), nullptr, 16);
        chip->product = std::stoi(ids.substr(colon + 1), nullptr, 16);
        for (const auto& [key, value] : options) {
            if (chip->connector.wire(key, value)) continue;
            if (key == "serial") {
                chip->serial = value;
            } else if (key == "product") {
                chip->product_text = value;
            } else if (key == "bus") {
                chip->bus = static_cast<unsigned>(std::stoul(value));
            } else if (key == "address") {
                chip->address = static_cast<unsigned>(std::stoul(value));
            } else if (key == "card") {
                chip->connector.insert(value);
                chip->wired = true;
            } else if (key == "refuse") {
                chip->refuse = value;
            } else if (key == "no_bitbang") {
                chip->bitbang_refused = true;
            } else if (key == "unplug_after") {
                chip->unplug_after = std::stol(value);
            } else {
                std::fprintf(stderr, "ftdi double: unknown option %s\n", key.c_str());
                std::abort();
            }
        }
        chips->push_back(std::move(chip));
    }
}

void ensure_configured() {
    static std::once_flag once;
    std::call_once(once, configure);
}

// libftdi keeps its last error's text in the context; so does the double.
int fail(ftdi_context* ftdi, int code, const char* text) {
    (*contexts)[ftdi].error = text;
    return code;
}

Chip* open_chip(ftdi_context* ftdi) {
    const auto found = contexts->find(ftdi);
    if (found == contexts->end() || found->second.chip == nullptr) return nullptr;
    return found->second.chip;
}

// --- The pins --------------------------------------------------------------------------------

bool pin_level(Chip& chip, unsigned pin) {
    const unsigned char bit = static_cast<unsigned char>(1u << pin);
    if (chip.bitbang && (chip.outputs & bit)) return (chip.latch & bit) != 0;
    if (chip.wired) {
        for (const Signal signal : {present, data}) {
            if (chip.connector[signal].line != pin) continue;
            if (const auto level = chip.connector.input_level(signal)) return *level;
        }
    }
    return true;  // the pull-up
}

WiredConnector::Levels levels(Chip& chip) {
    return [&chip](unsigned pin) { return pin_level(chip, pin); };
}

void log_connector(Chip& chip) {
    if (chip.wired) recorded.line("connector %02X\n", chip.connector.drive(levels(chip)));
}

// Counts a transfer of the pins; false once the chip is unplugged.
bool reaches_chip(Chip& chip) {
    if (chip.unplug_after >= 0 && chip.accesses >= chip.unplug_after) chip.unplugged = true;
    if (chip.unplugged) return false;
    ++chip.accesses;
    return true;
}

int open_device(ftdi_context* ftdi, Chip& chip) {
    if (chip.refuse == "permission") return fail(ftdi, -8, "inappropriate permissions on device!");
    if (chip.refuse == "claim") {
        return fail(ftdi, -5,
                    "unable to claim usb device. Make sure the default FTDI driver is not in use");
    }
    if (chip.open)
        return fail(ftdi, -5,
                    "unable to claim usb device. Make sure the default FTDI driver is not in use");
    chip.open = true;
    chip.bitbang = false;
    (*contexts)[ftdi].chip = &chip;
    recorded.line("open %04x:%04x %s\n", chip.vendor, chip.product, chip.serial.c_str());
    return 0;
}

bool default_id(int vendor, int product) {
    return vendor == 0x0403 && (product == 0x6001 || product == 0x6010 || product == 0x6011 ||
                                product == 0x6014 || product == 0x6015);
}

}  // namespace

extern "C" {

ftdi_context* ftdi_new(void) {
    ensure_configured();
    std::lock_guard guard(lock);
    if (usb_fails) return nullptr;
    auto* ftdi = static_cast<ftdi_context*>(std::calloc(1, sizeof(ftdi_context)));
    (*contexts)[ftdi] = Context{};
    return ftdi;
}

void ftdi_free(ftdi_context* ftdi) {
    std::lock_guard guard(lock);
    if (Chip* chip = open_chip(ftdi)) chip->open = false;
    contexts->erase(ftdi);
    std::free(ftdi);
}

const char* ftdi_get_error_string(ftdi_context* ftdi) {
    std::lock_guard guard(lock);
    return (*contexts)[ftdi].error;
}

int ftdi_usb_find_all(ftdi_context* ftdi, ftdi_device_list** list, int vendor, int product) {
    std::lock_guard guard(lock);
    *list = nullptr;
    ftdi_device_list** tail = list;
    int found = 0;
    for (auto& chip : *chips) {
        const bool wanted = vendor == 0 && product == 0
                                ? default_id(chip->vendor, chip->product)
                                : chip->vendor == vendor && chip->product == product;
        if (!wanted) continue;
        auto* entry = static_cast<ftdi_device_list*>(std::calloc(1, sizeof(ftdi_device_list)));
        if (entry == nullptr) return fail(ftdi, -3, "out of memory");
        entry->dev = reinterpret_cast<libusb_device*>(chip.get());
        *tail = entry;
        tail = &entry->next;
        ++found;
    }
    return found;
}

void ftdi_list_free(ftdi_device_list** list) {
    for (ftdi_device_list* entry = *list; entry != nullptr;) {
        ftdi_device_list* next = entry->next;
        std::free(entry);
        entry = next;
    }
    *list = nullptr;
}

int ftdi_usb_open_dev(ftdi_context* ftdi, libusb_device* device) {
    std::lock_guard guard(lock);
    if (ftdi == nullptr) return -8;
    return open_device(ftdi, *reinterpret_cast<Chip*>(device));
}

// The description's forms and numbers as libftdi documents them: ids decimal, octal after a
// leading 0, hexadecimal after 0x.
int ftdi_usb_open_string(ftdi_context* ftdi, const char* description) {
    std::lock_guard guard(lock);
    if (ftdi == nullptr) return -12;
    if (description[0] == 0 || description[1] != ':')
        return fail(ftdi, -11, "illegal description format");
    if (description[0] == 'd') {
        unsigned bus = 0;
        unsigned address = 0;
        if (std::sscanf(description + 2, "%u/%u", &bus, &address) != 2)
            return fail(ftdi, -11, "illegal description format");
        for (auto& chip : *chips)
            if (chip->bus == bus && chip->address == address) return open_device(ftdi, *chip);
        return fail(ftdi, -3, "device not found");
    }
    if (description[0] != 'i' && description[0] != 's')
        return fail(ftdi, -11, "illegal description format");
    char* end = nullptr;
    const long vendor = std::strtol(description + 2, &end, 0);
    if (*end != ':') return fail(ftdi, -11, "illegal description format");
    const long product = std::strtol(end + 1, &end, 0);
    long index = 0;
    const char* serial = nullptr;
    if (description[0] == 'i') {
        if (*end == ':') index = std::strtol(end + 1, &end, 0);
        if (*end != 0) return fail(ftdi, -11, "illegal description format");
    } else {
        if (*end != ':') return fail(ftdi, -11, "illegal description format");
        serial = end + 1;
    }
    for (auto& chip : *chips) {
        if (chip->vendor != vendor || chip->product != product) continue;
        // Reading the serial number opens the device first.
        if (serial != nullptr && chip->refuse == "permission")
            return fail(ftdi, -4, "libusb_open() failed");
        if (serial != nullptr && chip->serial != serial) continue;
        if (index-- > 0) continue;
        return open_device(ftdi, *chip);
    }
    return fail(ftdi, -3, "device not found");
}

// The strings of a device that ftdi_usb_find_all listed: libftdi opens the USB device to read
// them and closes it again, claiming nothing.
int ftdi_usb_get_strings(ftdi_context* ftdi, libusb_device* device, char* manufacturer,
                         int manufacturer_length, char* description, int description_length,
                         char* serial, int serial_length) {
    std::lock_guard guard(lock);
    if (ftdi == nullptr || device == nullptr) return -1;
    const Chip& chip = *reinterpret_cast<Chip*>(device);
    if (chip.refuse == "permission") return fail(ftdi, -4, "libusb_open() failed");
    const auto copy = [](char* to, int length, const std::string& text) {
        if (to != nullptr && length > 0)
            std::snprintf(to, static_cast<std::size_t>(length), "%s", text.c_str());
    };
    copy(manufacturer, manufacturer_length, "FTDI");
    copy(description, description_length, chip.product_text);
    copy(serial, serial_length, chip.serial);
    return 0;
}

// What libusb tells of a listed device, for the chips of the simulated USB.
uint8_t libusb_get_bus_number(libusb_device* device) {
    return static_cast<uint8_t>(reinterpret_cast<Chip*>(device)->bus);
}

uint8_t libusb_get_device_address(libusb_device* device) {
    return static_cast<uint8_t>(reinterpret_cast<Chip*>(device)->address);
}

int libusb_get_device_descriptor(libusb_device* device, libusb_device_descriptor* descriptor) {
    const Chip& chip = *reinterpret_cast<Chip*>(device);
    *descriptor = libusb_device_descriptor{};
    descriptor->idVendor = static_cast<uint16_t>(chip.vendor);
    descriptor->idProduct = static_cast<uint16_t>(chip.product);
    return 0;
}

int ftdi_usb_close(ftdi_context* ftdi) {
    std::lock_guard guard(lock);
    Chip* chip = open_chip(ftdi);
    if (chip == nullptr) return fail(ftdi, -3, "ftdi context invalid");
    chip->open = false;
    (*contexts)[ftdi].chip = nullptr;
    recorded.line("close\n");
    return chip->unplugged ? fail(ftdi, -1, "usb_release failed") : 0;
}

int ftdi_set_latency_timer(ftdi_context* ftdi, unsigned char latency) {
    std::lock_guard guard(lock);
    if (latency < 1) return fail(ftdi, -1, "latency out of range. Only valid for 1-255");
    Chip* chip = open_chip(ftdi);
    if (chip == nullptr || chip->unplugged) return fail(ftdi, -3, "USB device unavailable");
    recorded.line("latency %d\n", latency);
    return 0;
}

int ftdi_set_baudrate(ftdi_context* ftdi, int baudrate) {
    std::lock_guard guard(lock);
    Chip* chip = open_chip(ftdi);
    if (chip == nullptr || chip->unplugged) return fail(ftdi, -3, "USB device unavailable");
    if (baudrate <= 0) return fail(ftdi, -1, "Silly baudrate <= 0.");
    recorded.line("baudrate %d\n", baudrate);
    return 0;
}

int ftdi_set_bitmode(ftdi_context* ftdi, unsigned char bitmask, unsigned char mode) {
    std::lock_guard guard(lock);
    Chip* chip = open_chip(ftdi);
    if (chip == nullptr) return fail(ftdi, -2, "USB device unavailable");
    if (chip->unplugged || (chip->bitbang_refused && mode != BITMODE_RESET))
        return fail(ftdi, -1,
                    "unable to configure bitbang mode. Perhaps not a BM/2232C type chip?");
    if (mode == BITMODE_BITBANG) {
        chip->bitbang = true;
        chip->outputs = bitmask;
        recorded.line("bitmode bitbang %02X\n", bitmask);
    } else if (mode == BITMODE_RESET) {
        chip->bitbang = false;
        recorded.line("bitmode reset\n");
    } else {
        recorded.line("bitmode %02X %02X\n", mode, bitmask);
    }
    log_connector(*chip);
    return 0;
}

int ftdi_write_data(ftdi_context* ftdi, const unsigned char* buffer, int size) {
    std::lock_guard guard(lock);
    Chip* chip = open_chip(ftdi);
    if (chip == nullptr) return fail(ftdi, -666, "USB device unavailable");
    for (int i = 0; i < size; ++i) {
        if (!reaches_chip(*chip)) return fail(ftdi, -1, "usb bulk write failed");
        chip->latch = buffer[i];
        if (chip->wired)
            recorded.line("W %04X %02X\n", torvelin::doubles::data_port,
                          chip->connector.drive(levels(*chip)));
    }
    return size;
}

int ftdi_read_pins(ftdi_context* ftdi, unsigned char* pins) {
    std::lock_guard guard(lock);
    Chip* chip = open_chip(ftdi);
    if (chip == nullptr) return fail(ftdi, -2, "USB device unavailable");
    if (!reaches_chip(*chip)) return fail(ftdi, -1, "read pins failed");
    unsigned char value = 0;
    for (unsigned pin = 0; pin < 8; ++pin)
        if (pin_level(*chip, pin)) value = static_cast<unsigned char>(value | (1u << pin));
    *pins = value;
    if (chip->wired)
        recorded.line("R %04X %02X\n", torvelin::doubles::status_port,
                      chip->connector.status(levels(*chip)));
    return 0;
}

}  // extern "C"
