// The built program on a reader wired to the lines of a Linux GPIO chip, with the kernel's GPIO
// character device played by a preloaded double that has the simulated connector behind its
// lines and records every change of them.
#include <gtest/gtest.h>
#include <signal.h>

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
using testing_support::power_down;
using testing_support::PtySession;
using testing_support::read_file;
using testing_support::ReaderDouble;
using testing_support::ReaderRun;
using testing_support::run_on_reader;
using testing_support::sample_card;
using testing_support::TemporaryDirectory;
using testing_support::wait_for_port_reads;

const std::string chip = "/dev/gpiochip0";
const ReaderDouble gpio{TORVELIN_GPIO_DOUBLE_LIBRARY, "TORVELIN_GPIO_DOUBLE", "gpio:" + chip};

std::string with_card(const std::string& options = "") {
    return chip + ",card=" + sample_card().string() + options;
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

TEST(GpioReader, ReadsCardsAsTheLinesCarryThem) {
    TemporaryDirectory directory;
    const ReaderRun run =
        run_on_reader(gpio, directory, with_card(), {}, "888\nun\n\no\ndeux\n\nn\n");
    ASSERT_EQ(run.result.exit_status, 0) << run.result.errors;
    EXPECT_EQ(run.result.errors, "");
    for (const char* name : {"UN.CAR", "DEUX.CAR"})
        EXPECT_EQ(read_file(directory.path() / name), read_file(sample_card())) << name;
    // Every access of the program went to the lines, in order, and then only the power-down.
    EXPECT_EQ(lines_starting(run.chip_log, {"W ", "R "}), run.port_log + power_down);
    EXPECT_EQ(count(run.port_log, "W 0378 "), 2 * 515u);
    // One request for the whole run, the card unpowered from the first moment to the last.
    EXPECT_EQ(count(run.chip_log, "request "), 1u);
    EXPECT_EQ(run.chip_log.substr(0, run.chip_log.find('\n') + 1),
              "request torvelin 17,27,22,23,24,25 outputs 00\n");
    EXPECT_TRUE(run.chip_log.ends_with("W 0378 FB\nW 0378 00\nrelease outputs 00\n"))
        << run.chip_log;
}

TEST(GpioReader, ChipIsNamedByPathNumberNameOrLabel) {
    for (const char* name :
         {"gpio:/dev/gpiochip3", "gpio:3", "gpio:gpiochip3", "gpio:pinctrl-rp1"}) {
        SCOPED_TRACE(name);
        TemporaryDirectory directory;
        const std::string chips =
            "/dev/gpiochip1,label=other;/dev/gpiochip3,label=pinctrl-rp1,card=" +
            sample_card().string();
        const ReaderRun run = run_on_reader(gpio, directory, chips, {{"TORVELIN_PORT", name}});
        EXPECT_EQ(run.result.exit_status, 0) << run.result.errors;
        EXPECT_EQ(read_file(directory.path() / "CARTE.CAR"), read_file(sample_card()));
    }
}

// The program's wiring against the connector's: lines, and the level at which each signal is
// active.
TEST(GpioReader, WiringSettingMatchesTheReader) {
    struct Case {
        const char* what;
        const char* setting;  // TORVELIN_GPIO_LINES
        const char* wiring;   // the double's connector
        bool card;
        bool read;     // the card is read, else "CARTE NON DETECTEE"
        bool matches;  // the setting matches the wiring
    };
    const Case cases[] = {
        {"the default lines", "", "", true, true, true},
        {"other lines", "reset=5,clock=6,vpp=13,power=19,data=26,present=21",
         ",reset=5,clock=6,vpp=13,power=19,data=26,present=21:low", true, true, true},
        {"some lines moved, the rest at their default", "clock=4,data=12", ",clock=4,data=12", true,
         true, true},
        {"a supply switched on by a low line", "power=23:low", ",power=23:low", true, true, true},
        {"an inverting buffer on the data line", "data=24:low", ",data=24:low", true, true, true},
        {"a present switch closing to the supply", "present=25:high", ",present=25", true, true,
         true},
        {"no card: the pull-up reads the switch open", "", "", false, false, true},
        {"no card, switch to the supply: the pull-down reads it open", "present=25:high",
         ",present=25", false, false, true},
        {"the present level set the wrong way", "present=25:high", "", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryDirectory directory;
        const std::string chips = c.card ? with_card(c.wiring) : chip + c.wiring;
        const ReaderRun run =
            run_on_reader(gpio, directory, chips, {{"TORVELIN_GPIO_LINES", c.setting}});
        EXPECT_EQ(run.result.exit_status, 0) << run.result.errors;
        // The connector tells the present switch and the data as its own wiring has them; the
        // program agrees only when its setting matches that wiring.
        const std::string accesses = run.port_log + (c.read ? power_down : "");
        EXPECT_EQ(lines_starting(run.chip_log, {"W ", "R "}) == accesses, c.matches)
            << run.chip_log;
        // Whatever the polarity, the outputs start and end inactive.
        EXPECT_NE(run.chip_log.find(" outputs 00\n"), std::string::npos) << run.chip_log;
        EXPECT_TRUE(run.chip_log.ends_with("release outputs 00\n")) << run.chip_log;
        if (c.read) {
            EXPECT_EQ(read_file(directory.path() / "CARTE.CAR"), read_file(sample_card()));
        } else {
            EXPECT_NE(run.result.output.find("CARTE NON DETECTEE"), std::string::npos);
            EXPECT_EQ(read_file(directory.path() / "CARTE.CAR"), "");
        }
    }
}

// What stops the program before its first screen: one line naming the device and the cause.
TEST(GpioReader, UnusableChipsStopBeforeAnyScreen) {
    struct Case {
        const char* what;
        std::string chips;
        Environment settings;
        std::string message;
    };
    const Case cases[] = {
        {"no such chip",
         "",
         {{"TORVELIN_PORT", "gpio:/dev/gpiochip7"}},
         "TORVELIN_PORT: /dev/gpiochip7: no such GPIO chip (No such file or directory)"},
        {"no permission",
         with_card(",refuse=EACCES"),
         {},
         "TORVELIN_PORT: /dev/gpiochip0: Permission denied (members of the gpio group"},
        {"a line held by another program",
         with_card(",busy=24:gpio-keys"),
         {},
         "TORVELIN_PORT: /dev/gpiochip0: line 24 (data) is already used by \"gpio-keys\" (Device "
         "or resource busy)"},
        {"a chip with fewer lines",
         with_card(",lines=16"),
         {},
         "TORVELIN_PORT: /dev/gpiochip0: line 17 (reset) is past the chip's 16 lines"},
        {"a label no chip has",
         with_card(",label=pinctrl-bcm2711"),
         {{"TORVELIN_PORT", "gpio:pinctrl-rp1"}},
         "TORVELIN_PORT: pinctrl-rp1: no GPIO chip has that label (chips: gpiochip0 "
         "\"pinctrl-bcm2711\")"},
        {"no chip named",
         with_card(),
         {{"TORVELIN_PORT", "gpio:"}},
         "TORVELIN_PORT: \"gpio:\" names no chip (chips: gpiochip0 \"double-gpio\";"},
        {"a bad wiring setting",
         with_card(),
         {{"TORVELIN_GPIO_LINES", "reset=17,clock=17"}},
         "TORVELIN_GPIO_LINES: \"reset=17,clock=17\": reset and clock are both on line 17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryDirectory directory;
        const ReaderRun run = run_on_reader(gpio, directory, c.chips, c.settings);
        EXPECT_EQ(run.result.exit_status, 2);
        EXPECT_EQ(run.result.output, "");
        EXPECT_EQ(run.result.errors.rfind("torvelin: " + c.message, 0), 0u) << run.result.errors;
        EXPECT_EQ(std::count(run.result.errors.begin(), run.result.errors.end(), '\n'), 1);
        EXPECT_EQ(count(run.chip_log, "request "), 0u);
        EXPECT_FALSE(std::filesystem::exists(directory.path() / "CARTE.CAR"));
    }
}

// Whatever ends the program, the lines are released, the card unpowered.
TEST(GpioReader, EveryWayOutReleasesTheLines) {
    expect_every_way_out_ends_with(gpio, with_card(), "release outputs 00\n");
}

// A driver that interrupts every call would hold the program in its retries for ever: a
// termination asked for meanwhile ends it as anywhere else.
TEST(GpioReader, ATerminationEndsRetriesOfCallsThatAreAlwaysInterrupted) {
    TemporaryDirectory directory;
    const auto record = directory.path() / "chip.log";
    const auto port_log = directory.path() / "ports.log";
    PtySession terminal(directory.path(),
                        on_reader(gpio, with_card(",interrupted_after=100"), record,
                                  {{"TORVELIN_PORT_LOG", port_log.string()}}));
    ASSERT_TRUE(terminal.wait_for_text("): ?"));
    terminal.type("888\r\r\r");
    // A third of the 100 accesses are reads.
    ASSERT_TRUE(wait_for_port_reads(port_log, 30));
    terminal.send_signal(SIGTERM);
    EXPECT_EQ(terminal.wait_for_exit(), 0);
    EXPECT_TRUE(terminal.cursor_visible());
}

// A chip that goes in the middle of a reading (a USB GPIO adapter unplugged) ends the program:
// the file keeps the bits read until then, and nothing says that a card was read.
TEST(GpioReader, ChipGoneDuringAReadEndsTheProgram) {
    TemporaryDirectory directory;
    const ReaderRun run = run_on_reader(gpio, directory, with_card(",removed_after=100"), {});
    EXPECT_EQ(run.result.exit_status, 2);
    EXPECT_EQ(run.result.errors, "torvelin: /dev/gpiochip0: line write: No such device\n");
    EXPECT_EQ(run.result.output.find("disponible"), std::string::npos);
    expect_card_cut_short(directory.path() / "CARTE.CAR");
}

}  // namespace
}  // namespace torvelin
