// However the program ends, the card in the reader is left unpowered, on every kind of reader:
// a reading leaves it powered (the data register FBh), and the reader keeps its last levels once
// the program has let it go.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ppdev_double.hpp"
#include "tests/support/program_runs.hpp"
#include "tests/support/reader_double.hpp"

namespace torvelin {
namespace {

using testing_support::Environment;
using testing_support::lines_starting;
using testing_support::one_card;
using testing_support::preloading;
using testing_support::PtySession;
using testing_support::read_file;
using testing_support::run_redirected;
using testing_support::sample_card;
using testing_support::TemporaryDirectory;

// A reader behind one of the drivers' doubles, whose record names each write to its pins.
struct PoweredReader {
    const char* name;
    std::string library;
    std::string setting_variable;
    std::string setting;
    std::string port;
    bool crash_call;  // whether one system call in a crash handler can power the card down

    Environment environment(const std::filesystem::path& record) const {
        return preloading(library, {{setting_variable, setting},
                                    {setting_variable + "_LOG", record.string()},
                                    {"TORVELIN_PORT", port}});
    }
};

std::vector<PoweredReader> readers() {
    const std::string card = ",card=" + sample_card().string();
    return {
        {"ppdev", TORVELIN_PPDEV_DOUBLE, "TORVELIN_PPDEV_DOUBLE", "/dev/parport0" + card,
         "ppdev:/dev/parport0", true},
        {"devport", TORVELIN_PPDEV_DOUBLE, "TORVELIN_PPDEV_DOUBLE", "/dev/port,devport" + card,
         "devport", true},
        {"gpio", TORVELIN_GPIO_DOUBLE_LIBRARY, "TORVELIN_GPIO_DOUBLE", "/dev/gpiochip0" + card,
         "gpio:/dev/gpiochip0", true},
        // libftdi may not be called from a signal handler: a crash leaves its pins as they are.
        {"ftdi", TORVELIN_FTDI_DOUBLE_LIBRARY, "TORVELIN_FTDI_DOUBLE", "0403:6001" + card,
         "ftdi:", false},
    };
}

// The last value that reached the data lines, as the double's record says.
std::string last_write(const std::filesystem::path& record) {
    const std::string writes = lines_starting(read_file(record), {"W "});
    const auto start = writes.rfind('\n', writes.size() - 2);
    return writes.substr(start == std::string::npos ? 0 : start + 1);
}

TEST(CardPowerDown, TheEndOfTheDialogueLeavesTheCardUnpowered) {
    for (const PoweredReader& reader : readers()) {
        SCOPED_TRACE(reader.name);
        TemporaryDirectory directory;
        const auto record = directory.path() / "record.log";
        const auto result = run_redirected(directory.path(), reader.environment(record), one_card);
        EXPECT_EQ(result.exit_status, 0) << result.errors;
        EXPECT_EQ(read_file(directory.path() / "CARTE.CAR"), read_file(sample_card()));
        EXPECT_EQ(last_write(record), "W 0378 00\n");
    }
}

// At the last question the card is powered and the dump waits in the file's buffer: a signal that
// ends the program, a termination or a crash, powers it down all the same.
TEST(CardPowerDown, SignalsThatEndTheProgramLeaveTheCardUnpowered) {
    for (const PoweredReader& reader : readers()) {
        for (const int signal_number : {SIGTERM, SIGUSR1, SIGSEGV}) {
            if (signal_number == SIGSEGV && !reader.crash_call) continue;
            SCOPED_TRACE(std::string(reader.name) + " " + sigabbrev_np(signal_number));
            TemporaryDirectory directory;
            const auto record = directory.path() / "record.log";
            PtySession terminal(directory.path(), reader.environment(record));
            ASSERT_TRUE(terminal.wait_for_text("): ?"));
            terminal.type("888\r\r\r");
            ASSERT_TRUE(terminal.wait_for_text("tester une autre carte (O/n?"));
            ASSERT_TRUE(terminal.wait_until_asleep());
            ASSERT_EQ(last_write(record), "W 0378 FB\n");
            terminal.send_signal(signal_number);
            terminal.wait_for_exit();
            EXPECT_EQ(last_write(record), "W 0378 00\n");
        }
    }
}

}  // namespace
}  // namespace torvelin
