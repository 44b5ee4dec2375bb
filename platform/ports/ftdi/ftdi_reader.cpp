#include "platform/ports/ftdi/ftdi_reader.hpp"

#include <ftdi.h>
#include <libusb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "language/words.hpp"
#include "platform/ports/ftdi/ftdi_description.hpp"
#include "platform/ports/port_failure.hpp"
#include "platform/setup_error.hpp"

namespace torvelin::platform {

// Said on standard error, in the user's language.
using language::in_users_language::words;

namespace {

// The shortest that libftdi accepts: the chip sends what it has after 1 ms, not 16.
constexpr unsigned char shortest_latency_ms = 1;
// Fast enough that a byte written is on the pins long before the next USB transfer can ask for
// them (libftdi sets the bit-bang clock from it).
constexpr int bit_bang_baud_rate = 62500;

std::string error_of(ftdi_context* context) {
    return ftdi_get_error_string(context);
}

// libftdi's own texts, with what a user can do about the usual ones.
std::string open_failure(ftdi_context* context) {
    std::string text = error_of(context);
    if (text.find("not found") != std::string::npos)
        return language::fill(words("no such FTDI device ({1})"), {text});
    if (text.find("permission") != std::string::npos || text.find("open") != std::string::npos) {
        return text + words(
                          " (the user may not open the adapter: a udev rule gives it to the "
                          "plugdev group, see docs/readers.md)");
    }
    if (text.find("claim") != std::string::npos)
        return text + words(" (or another program has it open)");
    return text;
}

using DeviceList = std::unique_ptr<ftdi_device_list, void (*)(ftdi_device_list*)>;

void free_device_list(ftdi_device_list* devices) {
    ftdi_list_free(&devices);
}

// One adapter as the user can tell it from the others and name it: where it sits on the USB,
// its ids, its product's name and its serial number, as the adapter gives them.
struct AdapterName {
    std::string place;  // "d:BUS/DEVICE"
    std::string ids;    // "VVVV:PPPP"
    std::string product;
    std::string serial;  // empty when it cannot be read
};

AdapterName adapter_name(ftdi_context* context, libusb_device* device) {
    AdapterName name;
    name.place = "d:" + std::to_string(libusb_get_bus_number(device)) + "/" +
                 std::to_string(libusb_get_device_address(device));
    libusb_device_descriptor descriptor{};
    if (libusb_get_device_descriptor(device, &descriptor) == 0) {
        char ids[16];
        std::snprintf(ids, sizeof ids, "%04x:%04x", descriptor.idVendor, descriptor.idProduct);
        name.ids = ids;
    }
    // Reading the strings opens the device for a moment, and only reads them: its pins and its
    // serial line are left as they are.
    char product[128] = "";
    char serial[128] = "";
    if (ftdi_usb_get_strings(context, device, nullptr, 0, product, sizeof product, serial,
                             sizeof serial) == 0) {
        name.product = product;
        name.serial = serial;
    }
    return name;
}

// Several adapters plugged in: the one that holds the reader is not known, and another one's
// pins may be a serial console's, which must not be driven. The user is told each and how to
// name one.
std::string several_adapters(ftdi_context* context, ftdi_device_list* devices, int found) {
    std::string text =
        language::fill(words("{1} FTDI adapters are plugged in and which one holds the reader is "
                             "not known (the pins of another may be a serial console's):"),
                       {std::to_string(found)});
    std::string example;
    for (ftdi_device_list* entry = devices; entry != nullptr; entry = entry->next) {
        const AdapterName name = adapter_name(context, entry->dev);
        text += std::string(entry == devices ? " " : "; ") + name.place;
        if (!name.ids.empty()) text += " " + name.ids;
        if (!name.product.empty()) text += " \"" + name.product + "\"";
        text += name.serial.empty() ? std::string(words(", serial number not readable"))
                                    : language::fill(words(", serial {1}"), {name.serial});
        if (example.empty()) {
            example = !name.serial.empty() && !name.ids.empty()
                          ? "ftdi:s:" + name.ids + ":" + name.serial + words(" or ") +
                                "ftdi:" + name.place
                          : "ftdi:" + name.place;
        }
    }
    return text + language::fill(words("; name one, as TORVELIN_PORT={1}"), {example});
}

}  // namespace

ReaderWiring default_ftdi_wiring() {
    ReaderWiring wiring;
    wiring[ReaderSignal::reset] = {0, false};
    wiring[ReaderSignal::clock] = {1, false};
    wiring[ReaderSignal::vpp] = {2, false};
    wiring[ReaderSignal::power] = {3, true};
    wiring[ReaderSignal::data] = {4, false};
    wiring[ReaderSignal::present] = {5, true};
    return wiring;
}

FtdiReader::FtdiReader(std::string_view description, const ReaderWiring& wiring)
    : device_(description.empty() ? std::string(words("FTDI adapter"))
                                  : language::fill(words("FTDI adapter {1}"), {description})),
      wiring_(wiring) {
    // Checked before libusb is even started: a mistyped id is told as such.
    const std::string converted =
        description.empty() ? std::string() : libftdi_description(description);
    context_ = ftdi_new();
    if (context_ == nullptr) {
        throw SetupError(device_ + ": " +
                         words("libftdi could not start (libusb_init() failed: no USB here?)"));
    }
    try {
        open(converted);
        set_up();
    } catch (...) {
        shut_down();
        throw;
    }
}

FtdiReader::~FtdiReader() {
    shut_down();
}

void FtdiReader::refuse(const std::string& cause) {
    throw SetupError(device_ + ": " + cause);
}

void FtdiReader::open(std::string_view converted) {
    // "i:VENDOR:PRODUCT" with no index would take the first of several adapters of one kind, as
    // the empty description would take the first of any: both are looked up and counted.
    int vendor = 0;
    int product = 0;
    const bool ids_alone =
        converted.starts_with("i:") && std::count(converted.begin(), converted.end(), ':') == 2;
    if (ids_alone) {
        const std::string ids(converted.substr(2));
        char* end = nullptr;
        vendor = static_cast<int>(std::strtol(ids.c_str(), &end, 16));
        product = static_cast<int>(std::strtol(end + 1, nullptr, 16));
    } else if (!converted.empty()) {
        if (ftdi_usb_open_string(context_, std::string(converted).c_str()) < 0)
            refuse(open_failure(context_));
        open_ = true;
        return;
    }
    // Vendor and product 0 ask libftdi for every FTDI chip it knows by its default ids.
    ftdi_device_list* devices = nullptr;
    const int found = ftdi_usb_find_all(context_, &devices, vendor, product);
    if (found < 0) refuse(error_of(context_));
    if (found == 0 && ids_alone)
        refuse(language::fill(words("no such FTDI device ({1})"), {"device not found"}));
    if (found == 0) {
        refuse(
            words("no FTDI device is plugged in (lsusb lists none of 0403:6001, 0403:6010, "
                  "0403:6011, 0403:6014, 0403:6015)"));
    }
    const DeviceList list(devices, free_device_list);
    if (found > 1) refuse(several_adapters(context_, devices, found));
    if (ftdi_usb_open_dev(context_, devices->dev) < 0) refuse(open_failure(context_));
    open_ = true;
}

void FtdiReader::set_up() {
    if (ftdi_set_latency_timer(context_, shortest_latency_ms) < 0)
        refuse(words("latency timer: ") + error_of(context_));
    if (ftdi_set_baudrate(context_, bit_bang_baud_rate) < 0)
        refuse(words("bit-bang rate: ") + error_of(context_));
    // All pins inputs first, then the inactive levels latched, then the outputs turned on: the
    // outputs start at those levels rather than at whatever the chip held.
    unsigned char outputs = 0;
    for (std::size_t i = 0; i < reader_output_count; ++i)
        outputs = static_cast<unsigned char>(outputs | (1u << wiring_.lines[i].number));
    if (ftdi_set_bitmode(context_, 0, BITMODE_BITBANG) < 0)
        refuse(words("bit-bang mode: ") + error_of(context_));
    if (!write_pins(ReaderOutputs{})) refuse(words("pin write: ") + error_of(context_));
    if (ftdi_set_bitmode(context_, outputs, BITMODE_BITBANG) < 0)
        refuse(words("bit-bang mode: ") + error_of(context_));
}

bool FtdiReader::write_pins(const ReaderOutputs& outputs) {
    const bool active[reader_output_count] = {outputs.reset, outputs.clock, outputs.vpp,
                                              outputs.power};
    unsigned char pins = 0;
    for (std::size_t i = 0; i < reader_output_count; ++i) {
        if (wiring_.lines[i].level_for(active[i]))
            pins = static_cast<unsigned char>(pins | (1u << wiring_.lines[i].number));
    }
    if (ftdi_write_data(context_, &pins, 1) != 1) return false;
    driven_ = outputs;
    return true;
}

void FtdiReader::drive(const ReaderOutputs& outputs) {
    if (!write_pins(outputs)) {
        throw PortFailure(device_ + ": " + words("pin write: ") + error_of(context_) +
                          words(" (was the adapter unplugged?)"));
    }
}

ReaderInputs FtdiReader::sense() {
    unsigned char pins = 0;
    if (ftdi_read_pins(context_, &pins) < 0) {
        throw PortFailure(device_ + ": " + words("pin read: ") + error_of(context_) +
                          words(" (was the adapter unplugged?)"));
    }
    const auto level = [&](ReaderSignal signal) {
        return ((pins >> wiring_[signal].number) & 1) != 0;
    };
    return {wiring_[ReaderSignal::present].active_at(level(ReaderSignal::present)),
            wiring_[ReaderSignal::data].active_at(level(ReaderSignal::data))};
}

// Every way out: the card powered down, the chip a serial adapter again, closed. Failures are
// not told: the adapter may be gone already.
void FtdiReader::shut_down() {
    if (context_ == nullptr) return;
    if (open_) {
        if (driven_ != ReaderOutputs{}) write_pins(ReaderOutputs{});
        ftdi_set_bitmode(context_, 0, BITMODE_RESET);
        ftdi_usb_close(context_);
        open_ = false;
    }
    ftdi_free(context_);
    context_ = nullptr;
}

}  // namespace torvelin::platform
