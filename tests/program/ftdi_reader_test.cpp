// The built program on a reader wired to the pins of an FTDI USB adapter in bit-bang mode, with
// libftdi played by a preloaded double that has the simulated connector behind the chip's pins
// and records every call that reaches the chip; and once with the real library, on a machine
// without such an adapter.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/support/program_runs.hpp"
#include "tests/support/reader_double.hpp"

namespace torvelin {
namespace {

using testing_support::Environment;
using testing_support::expect_card_cut_short;
using testing_support::expect_every_way_out_ends_with;
using testing_support::lines_starting;
using testing_support::on_reader;
using testing_support::one_card;
using testing_support::power_down;
using testing_support::PtySession;
using testing_support::read_file;
using testing_support::ReaderDouble;
using testing_support::ReaderRun;
using testing_support::run_on_reader;
using testing_support::run_redirected;
using testing_support::sample_card;
using testing_support::TemporaryDirectory;

const ReaderDouble ftdi{TORVELIN_FTDI_DOUBLE_LIBRARY, "TORVELIN_FTDI_DOUBLE", "ftdi:"};

std::string card() {
    return ",card=" + sample_card().string();
}

// The double's record from the moment the outputs are turned on to the return to serial mode:
// the pins' writes and reads while the program drives the reader.
std::string while_driven(const std::string& chip_log, const std::string& outputs_on) {
    const std::size_t start = chip_log.find(outputs_on);
    const std::size_t end = chip_log.find("bitmode reset\n");
    if (start == std::string::npos || end == std::string::npos) return "(not driven)";
    return lines_starting(chip_log.substr(start, end - start), {"W ", "R "});
}

TEST(FtdiReader, ReadsCardsAsThePinsCarryThem) {
    TemporaryDirectory directory;
    const ReaderRun run =
        run_on_reader(ftdi, directory, "0403:6001" + card(), {}, "888\nun\n\no\ndeux\n\nn\n");
    ASSERT_EQ(run.result.exit_status, 0) << run.result.errors;
    EXPECT_EQ(run.result.errors, "");
    for (const char* name : {"UN.CAR", "DEUX.CAR"})
        EXPECT_EQ(read_file(directory.path() / name), read_file(sample_card())) << name;
    // Opened once, the latency at its shortest, the outputs turned on only once they hold the
    // card unpowered (the data register 00h), and no moment with the card powered before that.
    EXPECT_EQ(run.chip_log.substr(0, run.chip_log.find("bitmode bitbang 0F\n")),
              "open 0403:6001 FT0001\nlatency 1\nbaudrate 62500\nbitmode bitbang 00\n"
              "connector 07\nW 0378 07\n");
    EXPECT_NE(run.chip_log.find("bitmode bitbang 0F\nconnector 00\n"), std::string::npos);
    EXPECT_EQ(while_driven(run.chip_log, "bitmode bitbang 0F\n"), run.port_log + power_down);
    EXPECT_TRUE(run.chip_log.ends_with("W 0378 00\nbitmode reset\nconnector 07\nclose\n"))
        << run.chip_log;
}

// The adapter named as lsusb shows it, among others on the same bus.
TEST(FtdiReader, DeviceIsFoundAsLsusbNamesIt) {
    const std::string usb =
        "0403:6001,serial=A10K,bus=1,address=4;"
        "0403:6001,serial=A20K,bus=1,address=9" +
        card() +
        ";"
        "0403:6014,serial=B7C8,bus=3,address=12" +
        card();
    struct Case {
        const char* port;
        const char* opened;
    };
    const Case cases[] = {
        {"ftdi:i:0403:6014", "open 0403:6014 B7C8"},
        {"ftdi:i:403:6014", "open 0403:6014 B7C8"},
        {"ftdi:i:0x0403:0x6014", "open 0403:6014 B7C8"},
        {"ftdi:i:0403:6001:1", "open 0403:6001 A20K"},
        {"ftdi:i:0403:6001:01", "open 0403:6001 A20K"},
        {"ftdi:s:0403:6001:A20K", "open 0403:6001 A20K"},
        {"ftdi:d:001/009", "open 0403:6001 A20K"},
        {"ftdi:d:3/12", "open 0403:6014 B7C8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        TemporaryDirectory directory;
        const ReaderRun run = run_on_reader(ftdi, directory, usb, {{"TORVELIN_PORT", c.port}});
        EXPECT_EQ(run.result.exit_status, 0) << run.result.errors;
        EXPECT_EQ(run.chip_log.rfind(std::string(c.opened) + "\n", 0), 0u) << run.chip_log;
        EXPECT_EQ(read_file(directory.path() / "CARTE.CAR"), read_file(sample_card()));
    }
}

TEST(FtdiReader, PinSettingMatchesTheReader) {
    struct Case {
        const char* what;
        const char* setting;  // TORVELIN_FTDI_PINS
        const char* wiring;   // the double's connector
        const char* outputs;  // the output pins
    };
    const Case cases[] = {
        {"the default pins", "", "", "bitmode bitbang 0F\n"},
        {"the pins reversed", "reset=7,clock=6,vpp=5,power=4,data=3,present=2",
         ",reset=7,clock=6,vpp=5,power=4:low,data=3,present=2:low", "bitmode bitbang F0\n"},
        {"a supply on while its pin is high", "power=3:high", ",power=3", "bitmode bitbang 0F\n"},
        {"a present switch closing to the supply", "present=6:high", ",present=6",
         "bitmode bitbang 0F\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryDirectory directory;
        const ReaderRun run = run_on_reader(ftdi, directory, "0403:6014" + card() + c.wiring,
                                            {{"TORVELIN_FTDI_PINS", c.setting}});
        EXPECT_EQ(run.result.exit_status, 0) << run.result.errors;
        EXPECT_EQ(read_file(directory.path() / "CARTE.CAR"), read_file(sample_card()));
        EXPECT_EQ(while_driven(run.chip_log, c.outputs), run.port_log + power_down);
        EXPECT_NE(run.chip_log.find(std::string(c.outputs) + "connector 00\n"), std::string::npos)
            << run.chip_log;
    }
}

// What stops the program before its first screen: one line naming the device and the cause,
// and a chip that was opened is closed again.
TEST(FtdiReader, UnusableAdaptersStopBeforeAnyScreen) {
    struct Case {
        const char* what;
        std::string usb;
        Environment settings;
        std::string message;
    };
    const Case cases[] = {
        {"no adapter plugged in",
         "",
         {},
         "TORVELIN_PORT: FTDI adapter: no FTDI device is plugged in (lsusb lists none of "
         "0403:6001, "
         "0403:6010, 0403:6011, 0403:6014, 0403:6015)\n"},
        // Another adapter may be the user's serial console: none is opened, let alone driven.
        {"two adapters plugged in",
         "0403:6001,serial=A10K,bus=1,address=4;"
         "0403:6014,serial=B7C8,bus=3,address=12,product=Single RS232-HS",
         {},
         "TORVELIN_PORT: FTDI adapter: 2 FTDI adapters are plugged in and which one holds the "
         "reader is not known (the pins of another may be a serial console's): d:1/4 0403:6001 "
         "\"FT232R USB UART\", serial A10K; d:3/12 0403:6014 \"Single RS232-HS\", serial B7C8; "
         "name one, as TORVELIN_PORT=ftdi:s:0403:6001:A10K or ftdi:d:1/4\n"},
        {"two adapters, one not readable",
         "0403:6001,refuse=permission;0403:6010,address=3,serial=\x1b[2KX\x07",
         {},
         "TORVELIN_PORT: FTDI adapter: 2 FTDI adapters are plugged in and which one holds the "
         "reader is not known (the pins of another may be a serial console's): d:1/2 0403:6001, "
         "serial number not readable; d:1/3 0403:6010 \"FT232R USB UART\", serial "
         "\\x1b[2KX\\a; name one, as TORVELIN_PORT=ftdi:d:1/2\n"},
        // Naming the kind alone still leaves two to choose from.
        {"two adapters of the kind named",
         "0403:6001,serial=A10K,bus=1,address=4;0403:6001,serial=C3D4,bus=1,address=5;"
         "0403:6014,serial=B7C8,bus=3,address=12",
         {{"TORVELIN_PORT", "ftdi:i:0403:6001"}},
         "TORVELIN_PORT: FTDI adapter i:0403:6001: 2 FTDI adapters are plugged in and which one "
         "holds the reader is not known (the pins of another may be a serial console's): d:1/4 "
         "0403:6001 \"FT232R USB UART\", serial A10K; d:1/5 0403:6001 \"FT232R USB UART\", serial "
         "C3D4; name one, as TORVELIN_PORT=ftdi:s:0403:6001:A10K or ftdi:d:1/4\n"},
        {"no adapter of the kind named",
         "0403:6014",
         {{"TORVELIN_PORT", "ftdi:i:0403:6001"}},
         "TORVELIN_PORT: FTDI adapter i:0403:6001: no such FTDI device (device not found)\n"},
        {"no such adapter",
         "0403:6001",
         {{"TORVELIN_PORT", "ftdi:s:0403:6001:NOPE"}},
         "TORVELIN_PORT: FTDI adapter s:0403:6001:NOPE: no such FTDI device (device not found)\n"},
        {"no permission",
         "0403:6001,refuse=permission",
         {},
         "TORVELIN_PORT: FTDI adapter: inappropriate permissions on device! (the user may not open "
         "the "
         "adapter: a udev rule gives it to the plugdev group, see docs/readers.md)\n"},
        {"no permission to read its serial number",
         "0403:6001,refuse=permission",
         {{"TORVELIN_PORT", "ftdi:s:0403:6001:FT0001"}},
         "TORVELIN_PORT: FTDI adapter s:0403:6001:FT0001: libusb_open() failed (the user may not "
         "open the "
         "adapter: a udev rule gives it to the plugdev group, see docs/readers.md)\n"},
        {"held by another program",
         "0403:6001,refuse=claim",
         {},
         "TORVELIN_PORT: FTDI adapter: unable to claim usb device. Make sure the default FTDI "
         "driver is "
         "not in use (or another program has it open)\n"},
        {"a chip without bit-bang mode",
         "0403:6001,no_bitbang",
         {},
         "TORVELIN_PORT: FTDI adapter: bit-bang mode: unable to configure bitbang mode. Perhaps "
         "not a "
         "BM/2232C type chip?\n"},
        {"no USB",
         "no_usb",
         {},
         "TORVELIN_PORT: FTDI adapter: libftdi could not start (libusb_init() failed: no USB "
         "here?)\n"},
        {"a description of another form",
         "0403:6001",
         {{"TORVELIN_PORT", "ftdi:/dev/ttyUSB0"}},
         "TORVELIN_PORT: \"/dev/ttyUSB0\": no FTDI device description (i:VENDOR:PRODUCT[:INDEX], "
         "s:VENDOR:PRODUCT:SERIAL or d:BUS/DEVICE, the ids in hexadecimal as lsusb prints them)\n"},
        {"an id that is no hexadecimal number",
         "0403:6001",
         {{"TORVELIN_PORT", "ftdi:i:0403:60x1"}},
         "TORVELIN_PORT: \"i:0403:60x1\": product \"60x1\" is no hexadecimal USB id "
         "(i:VENDOR:PRODUCT[:INDEX], s:VENDOR:PRODUCT:SERIAL or d:BUS/DEVICE, the ids in "
         "hexadecimal as lsusb prints them)\n"},
        {"a pin past the chip's eight",
         "0403:6001",
         {{"TORVELIN_FTDI_PINS", "power=8"}},
         "TORVELIN_FTDI_PINS: \"power=8\": power: line \"8\" is no number from 0 to 7\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryDirectory directory;
        const ReaderRun run = run_on_reader(ftdi, directory, c.usb, c.settings);
        EXPECT_EQ(run.result.exit_status, 2);
        EXPECT_EQ(run.result.output, "");
        EXPECT_EQ(run.result.errors, "torvelin: " + c.message);
        EXPECT_FALSE(std::filesystem::exists(directory.path() / "CARTE.CAR"));
        if (run.chip_log.find("open ") != std::string::npos) {
            EXPECT_TRUE(run.chip_log.ends_with("close\n")) << run.chip_log;
        }
    }
}

// Whatever ends the program, the chip goes back to its serial mode and is closed.
TEST(FtdiReader, EveryWayOutGivesTheChipBack) {
    expect_every_way_out_ends_with(ftdi, "0403:6001" + card(),
                                   "bitmode reset\nconnector 07\nclose\n");
}

// An adapter unplugged in the middle of a reading ends the program: the file keeps the bits
// read until then, and nothing says that a card was read.
TEST(FtdiReader, AdapterUnpluggedDuringAReadEndsTheProgram) {
    struct Case {
        long unplug_after;  // transfers of the pins, the first one the set-up's
        const char* message;
    };
    const Case cases[] = {
        {101,
         "torvelin: FTDI adapter: pin write: usb bulk write failed (was the adapter unplugged?)\n"},
        {102, "torvelin: FTDI adapter: pin read: read pins failed (was the adapter unplugged?)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unplug_after);
        TemporaryDirectory directory;
        const ReaderRun run = run_on_reader(
            ftdi, directory,
            "0403:6001" + card() + ",unplug_after=" + std::to_string(c.unplug_after), {});
        EXPECT_EQ(run.result.exit_status, 2);
        EXPECT_EQ(run.result.errors, c.message);
        EXPECT_EQ(run.result.output.find("disponible"), std::string::npos);
        expect_card_cut_short(directory.path() / "CARTE.CAR");
        EXPECT_TRUE(run.chip_log.ends_with("close\n")) << run.chip_log;
    }
}

// The same in a terminal: the reading stops where it was, and the terminal is given back before
// the line that says why.
TEST(FtdiReader, AdapterUnpluggedInATerminalGivesTheTerminalBack) {
    TemporaryDirectory directory;
    PtySession terminal(
        directory.path(),
        on_reader(ftdi, "0403:6001" + card() + ",unplug_after=101", directory.path() / "chip.log"));
    ASSERT_TRUE(terminal.wait_for_text("): ?"));
    terminal.type("888\r\r");
    ASSERT_TRUE(terminal.wait_for_text("pressez ENTREE")) << terminal.screen_text();
    terminal.type("\r");
    EXPECT_EQ(terminal.wait_for_exit(), 2);
    const std::string screen = terminal.screen_text();
    EXPECT_NE(screen.find("CONTENU DE LA CARTE"), std::string::npos) << screen;
    EXPECT_NE(screen.find("torvelin: FTDI adapter: pin write: usb bulk write failed"),
              std::string::npos)
        << screen;
    EXPECT_EQ(screen.find("disponible"), std::string::npos);
    EXPECT_TRUE(terminal.cursor_visible());
}

// The real libftdi, on a machine with no FTDI adapter (or no USB at all): its own failure, told
// as documented.
TEST(FtdiReader, RealLibraryWithoutAnAdapter) {
    struct Case {
        const char* port;
        const char* device;
    };
    for (const Case c :
         {Case{"ftdi:", "FTDI adapter"}, Case{"ftdi:i:0403:6001", "FTDI adapter i:0403:6001"}}) {
        SCOPED_TRACE(c.port);
        TemporaryDirectory directory;
        const auto result = run_redirected(directory.path(), {{"TORVELIN_PORT", c.port}}, one_card);
        EXPECT_EQ(result.exit_status, 2);
        EXPECT_EQ(result.output, "");
        const std::string start = "torvelin: TORVELIN_PORT: " + std::string(c.device) + ": ";
        EXPECT_EQ(result.errors.rfind(start, 0), 0u) << result.errors;
        const bool documented =
            result.errors.find("no FTDI device is plugged in") != std::string::npos ||
            result.errors.find("no such FTDI device (device not found)") != std::string::npos ||
            result.errors.find("libftdi could not start") != std::string::npos;
        EXPECT_TRUE(documented) << result.errors;
        EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1);
    }
}

}  // namespace
}  // namespace torvelin
