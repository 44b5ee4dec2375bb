// The built program on parallel ports through the stand-in for the kernel's driver, as a user
// with a real reader meets them: a port held by another program, a port that vanishes, a device
// with no port, several ports under auto, a typed address where no port is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/file_events.hpp"
#include "tests/support/ppdev_double.hpp"
#include "tests/support/program_runs.hpp"

namespace torvelin {
namespace {

using namespace std::chrono_literals;
using testing_support::Environment;
using testing_support::lines_starting;
using testing_support::one_card;
using testing_support::PrivateDriverListings;
using testing_support::PtySession;
using testing_support::read_file;
using testing_support::run_redirected;
using testing_support::sample_card;
using testing_support::TemporaryDirectory;
using testing_support::wait_for_file_text;
using testing_support::with_ppdev_double;

// A run of the program with the double behind `port_setting`, its two logs kept.
struct DoubleRun {
    TemporaryDirectory directory;
    std::filesystem::path double_log = directory.path() / "double.log";
    std::filesystem::path port_log = directory.path() / "ports.log";

    Environment environment(const std::string& devices, const std::string& port_setting) const {
        Environment env = with_ppdev_double(devices, double_log);
        env["TORVELIN_PORT"] = port_setting;
        env["TORVELIN_PORT_LOG"] = port_log.string();
        return env;
    }
    std::filesystem::path dump() const { return directory.path() / "CARTE.CAR"; }
    std::string pin_accesses() const { return lines_starting(read_file(double_log), {"W ", "R "}); }
    // What would have left the real driver unsound.
    std::string driver_faults() const { return lines_starting(read_file(double_log), {"FAULT"}); }
};

std::string card_option() {
    return ",card=" + sample_card().string();
}

std::size_t line_count(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// What raw port I/O does at a base before it reads there: two patterns written to the data
// register and read back, then the card left unpowered.
std::string answer_check_at(unsigned base) {
    std::string lines;
    for (const char* access :
         {"W %04X AA\n", "R %04X AA\n", "W %04X 51\n", "R %04X 51\n", "W %04X 00\n"}) {
        char line[16];
        std::snprintf(line, sizeof line, access, base);
        lines += line;
    }
    return lines;
}

// What the program logged is what reached the pins (after the look at whether the port answers,
// where it makes one), then the card's power-down as the program lets the port go, and the dump
// is the card.
void expect_card_read(const DoubleRun& run, const testing_support::RedirectedResult& result,
                      std::optional<unsigned> answer_checked_base = std::nullopt) {
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(read_file(run.dump()), read_file(sample_card()));
    const auto accesses = run.pin_accesses();
    const std::string check = answer_checked_base ? answer_check_at(*answer_checked_base) : "";
    EXPECT_EQ(accesses.substr(0, check.size()), check);
    EXPECT_EQ(line_count(accesses), line_count(check) + 515u + 257u + 1u);
    const std::string logged = lines_starting(read_file(run.port_log), {"W ", "R "});
    // "W 0378 " of the last write, the data register of the port read.
    const std::string data_register = logged.substr(logged.rfind("W "), 7);
    EXPECT_TRUE(accesses == logged + data_register + "00\n") << "the end powers the card down";
    EXPECT_EQ(run.driver_faults(), "");
}

TEST(ParallelPortProgram, ReadsTheCardThroughTheNamedDeviceAndThroughPortIo) {
    {
        DoubleRun run;
        const auto result = run_redirected(
            run.directory.path(),
            run.environment("/dev/parport0" + card_option(), "ppdev:/dev/parport0"), one_card);
        expect_card_read(run, result);
        // Claimed and released once at the start, then from the first access to the end.
        EXPECT_EQ(lines_starting(read_file(run.double_log), {"claim", "release"}),
                  "claim /dev/parport0\nrelease /dev/parport0\nclaim /dev/parport0\nrelease "
                  "/dev/parport0\n");
    }
    {
        DoubleRun run;
        const auto result = run_redirected(
            run.directory.path(), run.environment("/dev/port,devport" + card_option(), "devport"),
            one_card);
        expect_card_read(run, result, 888);
    }
}

// Another holder of the port: a wait of about 2 s at most, then one line and status 2, before
// the first screen and before any file. The wait is made of claims that the wake-up timer
// interrupts, none of them made again on the file of an interrupted one.
TEST(ParallelPortProgram, APortHeldElsewhereIsWaitedForAShortTimeOnly) {
    {
        // The holder lets go once the program's claim sleeps behind it.
        DoubleRun run;
        const auto holder = run.directory.path() / "holder";
        testing_support::write_file(holder, "");
        std::thread lets_go([&run, &holder] {
            EXPECT_TRUE(wait_for_file_text(run.double_log, "wait /dev/parport0\n"));
            std::filesystem::remove(holder);
        });
        const auto result = run_redirected(
            run.directory.path(),
            run.environment("/dev/parport0,held=while:" + holder.string() + card_option(),
                            "ppdev:/dev/parport0"),
            one_card);
        lets_go.join();
        expect_card_read(run, result);
    }
    DoubleRun run;
    const auto start = std::chrono::steady_clock::now();
    const auto result = run_redirected(
        run.directory.path(),
        run.environment("/dev/parport0,held=0-" + card_option(), "ppdev:/dev/parport0"), one_card);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << "the wait is bounded";
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors,
              "torvelin: TORVELIN_PORT: /dev/parport0: held by another program or by the printer "
              "driver lp (given up after 2 s)\n");
    EXPECT_FALSE(std::filesystem::exists(run.dump()));
    EXPECT_TRUE(run.pin_accesses().empty());
    EXPECT_EQ(run.driver_faults(), "");
}

// A claim that cannot set up the timer that wakes it (here no signal may be queued: the limit of
// pending signals is 0) could sleep for ever behind another holder: one line and status 2,
// before the first screen.
TEST(ParallelPortProgram, AClaimWithoutItsWakeUpTimerEndsWithOneLine) {
    DoubleRun run;
    const auto no_queued_signals = [] {
        const rlimit none{0, 0};
        setrlimit(RLIMIT_SIGPENDING, &none);
    };
    const auto result =
        run_redirected(run.directory.path(),
                       run.environment("/dev/parport0" + card_option(), "ppdev:/dev/parport0"),
                       one_card, {}, {}, no_queued_signals);
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors,
              "torvelin: TORVELIN_PORT: /dev/parport0: claim: wake-up timer: Resource "
              "temporarily unavailable\n");
    EXPECT_TRUE(run.pin_accesses().empty());
}

// The operator ends the program while it waits for the port at the first access: at once, the
// file closed, the terminal given back, as anywhere else.
TEST(ParallelPortProgram, EndingTheProgramStopsTheWaitForThePort) {
    struct Case {
        const char* name;
        std::function<void(PtySession&)> end;
        bool key_wait;
    };
    const Case cases[] = {
        {"SIGTERM", [](PtySession& t) { t.send_signal(SIGTERM); }, false},
        {"SIGHUP", [](PtySession& t) { t.send_signal(SIGHUP); }, false},
        // The signal the wait's own timer wakes it with, sent by someone else.
        {"SIGALRM", [](PtySession& t) { t.send_signal(SIGALRM); }, false},
        {"Ctrl+C", [](PtySession& t) { t.type("\x03"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DoubleRun run;
        // Free for the check at the start; another holder takes it before Enter starts the
        // reading, and the ending comes once the reading's claim sleeps behind that holder.
        const auto holder = run.directory.path() / "holder";
        PtySession terminal(
            run.directory.path(),
            run.environment("/dev/parport0,held=while:" + holder.string() + card_option(),
                            "ppdev:/dev/parport0"));
        ASSERT_TRUE(terminal.wait_for_text("): ?"));
        terminal.type("888\r\r");
        ASSERT_TRUE(terminal.wait_for_text("pressez ENTREE")) << terminal.screen_text();
        testing_support::write_file(holder, "");
        terminal.type("\r");
        ASSERT_TRUE(wait_for_file_text(run.double_log, "wait /dev/parport0\n"))
            << read_file(run.double_log);
        const auto asked = std::chrono::steady_clock::now();
        c.end(terminal);
        if (c.key_wait) {
            ASSERT_TRUE(terminal.wait_for_text("Appuyez", 1s)) << terminal.screen_text();
            EXPECT_NE(terminal.screen_text().find("Rupture"), std::string::npos);
            terminal.answer_key_wait();
            EXPECT_EQ(terminal.wait_for_exit(), 0);
        } else {
            EXPECT_EQ(terminal.wait_for_exit(1s), 0);
            EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
            EXPECT_EQ(terminal.screen_text().find("Appuyez"), std::string::npos);
        }
        EXPECT_TRUE(std::filesystem::exists(run.dump()));
        EXPECT_EQ(read_file(run.dump()), "");
        EXPECT_EQ(run.driver_faults(), "");
    }
}

// A port removed in the middle of a reading (its adapter unplugged) answers every request with
// 00h: that is a port failure, never a card of zeros.
TEST(ParallelPortProgram, APortThatVanishesDuringTheReadingEndsItWithStatusTwo) {
    DoubleRun run;
    const auto result = run_redirected(
        run.directory.path(),
        run.environment("/dev/parport0,removed_after=100" + card_option(), "ppdev:/dev/parport0"),
        one_card);
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.errors,
              "torvelin: /dev/parport0: the parallel port is gone (adapter unplugged or driver "
              "unloaded)\n");
    EXPECT_EQ(result.output.find("disponible"), std::string::npos);
    EXPECT_EQ(line_count(run.pin_accesses()), 100u);
    // The file holds what was printed before the failure: the first bits, and nothing more.
    const std::string dump = read_file(run.dump());
    EXPECT_FALSE(dump.empty());
    EXPECT_LT(dump.size(), 80u);
    EXPECT_EQ(dump, read_file(sample_card()).substr(0, dump.size()));
}

// The card pulled out in the middle of a reading: the bits that follow would be an empty
// connector's, so the reading stops there as for a vanished port.
TEST(ParallelPortProgram, ACardTakenOutDuringTheReadingEndsItWithStatusTwo) {
    DoubleRun run;
    const auto result = run_redirected(
        run.directory.path(),
        run.environment("/dev/parport0,taken_out_after=100" + card_option(), "ppdev:/dev/parport0"),
        one_card);
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.errors,
              "torvelin: the card left the reader during the reading (status bit 7, the "
              "card-present switch, read 0 at port 0379): the file keeps only the bits read "
              "before\n");
    EXPECT_EQ(result.output.find("disponible"), std::string::npos);
    // The detection and the reset take 4 accesses, each bit 3, its read the second: bit 33 is
    // the first read after access 100, so the file holds the first line of the dump, whole.
    EXPECT_EQ(read_file(run.dump()), read_file(sample_card()).substr(0, 74));
}

TEST(ParallelPortProgram, ADeviceWithNoPortBehindItStopsBeforeTheFirstScreen) {
    DoubleRun run;
    const auto result = run_redirected(
        run.directory.path(),
        run.environment("/dev/parport3,no_port" + card_option(), "ppdev:/dev/parport3"), one_card);
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors,
              "torvelin: TORVELIN_PORT: /dev/parport3: no parallel port behind this device (No "
              "such device or address)\n");
    EXPECT_FALSE(std::filesystem::exists(run.dump()));
}

// A device that the program may not open, or whose port another user holds for itself alone
// (a claim then fails at once, as on a device with no port): one line that says what stands in
// the way, before the first screen.
TEST(ParallelPortProgram, APortThatCannotBeHadSaysWhy) {
    struct Case {
        const char* option;
        const char* line;
    };
    const Case cases[] = {
        {",refuse=EACCES",
         "/dev/parport0: Permission denied (members of the lp group may use the port: sudo "
         "adduser $USER lp, then log in again)"},
        {",exclusive",
         "/dev/parport0: held exclusively by another program or driver, which lets no other "
         "user share the port"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        DoubleRun run;
        const auto result =
            run_redirected(run.directory.path(),
                           run.environment("/dev/parport0" + std::string(c.option) + card_option(),
                                           "ppdev:/dev/parport0"),
                           one_card);
        EXPECT_EQ(result.exit_status, 2);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.errors, "torvelin: TORVELIN_PORT: " + std::string(c.line) + "\n");
        EXPECT_FALSE(std::filesystem::exists(run.dump()));
    }
}

// The printer driver waits for the port the program holds: the printer echo to the printer on
// the reader's own port is refused as a device that is not there, and the end says why.
TEST(ParallelPortProgram, PrinterEchoToThePrinterOnTheReadersPortIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make a printer device node";
    DoubleRun run;
    const auto printer = run.directory.path() / "lp0";
    ASSERT_EQ(mknod(printer.c_str(), S_IFCHR | 0600, makedev(6, 0)), 0);
    Environment env = run.environment("/dev/parport0" + card_option(), "ppdev:/dev/parport0");
    env["TORVELIN_LPT1"] = printer.string();
    PtySession terminal(run.directory.path(), env);
    ASSERT_TRUE(terminal.wait_for_text("): ?"));
    terminal.type("\x1bi888\r");
    ASSERT_TRUE(terminal.wait_for_text("Appuyez")) << terminal.screen_text();
    EXPECT_NE(terminal.screen_text().find("Périphérique non disponible"), std::string::npos);
    terminal.answer_key_wait();
    EXPECT_EQ(terminal.wait_for_exit(), 0);
    // The line is longer than the terminal is wide.
    std::string shown = terminal.screen_text();
    std::erase(shown, '\n');
    EXPECT_NE(shown.find("torvelin: " + printer.string() +
                         " prints on parport0, the port of the card reader"),
              std::string::npos)
        << terminal.screen_text();

    // A printer elsewhere takes the echo.
    DoubleRun other;
    const auto elsewhere = other.directory.path() / "printer.txt";
    std::ofstream(elsewhere) << "";
    env = other.environment("/dev/parport0" + card_option(), "ppdev:/dev/parport0");
    env["TORVELIN_LPT1"] = elsewhere.string();
    PtySession echoing(other.directory.path(), env);
    ASSERT_TRUE(echoing.wait_for_text("): ?"));
    echoing.type("\x1bi888\r");
    ASSERT_TRUE(echoing.wait_for_text("nom du fichier")) << echoing.screen_text();
    EXPECT_NE(read_file(elsewhere).find("nom du fichier"), std::string::npos);
}

// --- auto and devport: the ports the kernel lists, in a mount namespace of the program's own --

class ListedPorts : public ::testing::Test {
protected:
    void SetUp() override {
        if (!listings.possible()) {
            GTEST_SKIP() << "needs root, mount namespaces and a root directory that is a mount "
                            "point to show the program fake listings";
        }
    }
    testing_support::RedirectedResult run_auto(const std::string& devices,
                                               const std::string& input) {
        return run_redirected(run.directory.path(), run.environment(devices, "auto"), input, {}, {},
                              listings.in_child());
    }

    DoubleRun run;
    PrivateDriverListings listings{run.directory.path()};
};

TEST_F(ListedPorts, TheTypedBaseAddressFindsItsPort) {
    struct Case {
        unsigned base;
        std::string typed;
    };
    const Case cases[] = {{888, "888"}, {888, "&H378"}, {53264, "53264"}, {53264, "&HD010"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        DoubleRun each;
        PrivateDriverListings fake(each.directory.path());
        fake.list_port(0, c.base);
        const std::string devices = "/dev/parport0,base=" + std::to_string(c.base) + card_option();
        const auto result = run_redirected(each.directory.path(), each.environment(devices, "auto"),
                                           c.typed + "\n\n\nn\n", {}, {}, fake.in_child());
        expect_card_read(each, result);
    }
}

// Two ports, the card on the second; the first's device cannot even be opened.
TEST_F(ListedPorts, EachPortStandsOnItsOwn) {
    listings.list_port(0, 888);
    listings.list_port(1, 632);
    struct Case {
        std::string devices;
        std::string typed;
    };
    const Case cases[] = {
        {"/dev/parport0,base=888,refuse=EACCES;/dev/parport1,base=632" + card_option(), "632"},
        {"/dev/parport0,base=888" + card_option() + ";/dev/parport1,base=632,refuse=ENOENT", "888"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.devices);
        DoubleRun each;
        const auto result =
            run_redirected(each.directory.path(), each.environment(c.devices, "auto"),
                           c.typed + "\n\n\nn\n", {}, {}, listings.in_child());
        expect_card_read(each, result);
    }

    // Typed the address of the port that cannot be used: stopped before any file is made.
    DoubleRun other;
    const auto refused = run_redirected(
        other.directory.path(),
        other.environment("/dev/parport0,base=888,refuse=EACCES;/dev/parport1,base=632", "auto"),
        "888\n\n\nn\n", {}, {}, listings.in_child());
    EXPECT_EQ(refused.exit_status, 2);
    EXPECT_EQ(refused.errors,
              "torvelin: /dev/parport0: Permission denied (members of the lp group may use the "
              "port: sudo adduser $USER lp, then log in again)\n");
    EXPECT_FALSE(std::filesystem::exists(other.dump()));
    EXPECT_EQ(refused.output.find("nom du fichier"), std::string::npos) << refused.output;
}

TEST_F(ListedPorts, APortHeldElsewhereIsReportedBeforeAnyFileIsMade) {
    listings.list_port(0, 888);
    const auto result = run_auto("/dev/parport0,held=0-" + card_option(), one_card);
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.errors,
              "torvelin: /dev/parport0: held by another program or by the printer driver lp "
              "(given up after 2 s)\n");
    EXPECT_FALSE(std::filesystem::exists(run.dump()));
}

// The kernel names the one user of a port held exclusively: its driver, ppdev for a program.
TEST_F(ListedPorts, AnExclusiveHolderIsNamedAsTheDriverListsIt) {
    struct Case {
        const char* user;
        const char* holder;
    };
    const Case cases[] = {
        {"ppdev0",
         "ppdev0, a program on /dev/parport0 that lets no other user share the port (lsof "
         "/dev/parport0 names it)"},
        {"lp0", "lp0, the printer driver lp, which lets no other user share the port"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        DoubleRun each;
        PrivateDriverListings fake(each.directory.path());
        fake.list_port(0, 888);
        fake.list_user(0, c.user);
        const auto result =
            run_redirected(each.directory.path(),
                           each.environment("/dev/parport0,exclusive" + card_option(), "auto"),
                           one_card, {}, {}, fake.in_child());
        EXPECT_EQ(result.exit_status, 2);
        EXPECT_EQ(result.errors,
                  "torvelin: /dev/parport0: held exclusively by " + std::string(c.holder) + "\n");
        EXPECT_FALSE(std::filesystem::exists(each.dump()));
    }
}

// A typed address where no port is: the dialogue as ever (no card), then one line that says
// which ports there are.
TEST_F(ListedPorts, AWrongAddressIsNamedWithThePortsThereAre) {
    listings.list_port(0, 53264);
    listings.list_port(1, 632);
    const auto result =
        run_auto("/dev/parport0,base=53264" + card_option() + ";/dev/parport1", "888\n\n\n");
    EXPECT_NE(result.output.find("CARTE NON DETECTEE"), std::string::npos);
    EXPECT_TRUE(run.pin_accesses().empty());
    EXPECT_EQ(line_count(result.errors), 1u) << result.errors;
    EXPECT_NE(result.errors.find("torvelin: no parallel port at 888 (378h); this machine has "
                                 "parport0 at 53264 (D010h), parport1 at 632 (278h)\n"),
              std::string::npos)
        << result.errors;

    DoubleRun none;
    PrivateDriverListings empty(none.directory.path());
    const auto bare = run_redirected(none.directory.path(), none.environment("", "auto"),
                                     "888\n\n\n", {}, {}, empty.in_child());
    EXPECT_NE(bare.output.find("CARTE NON DETECTEE"), std::string::npos);
    EXPECT_NE(bare.errors.find("no parallel port at 888 (378h); this machine has no parallel "
                               "port that the kernel knows of (sudo modprobe parport_pc ppdev "
                               "loads its drivers)"),
              std::string::npos)
        << bare.errors;
}

// devport reaches a parallel port's registers only: at a listed, standard or named base typed as
// it is, once a port is seen to answer there.
TEST_F(ListedPorts, DevportReachesTheParallelBasesOnly) {
    listings.list_ioports(
        "0000-0cf7 : PCI Bus 0000:00\n  0064-0064 : keyboard\n  02f8-02ff : serial\n"
        "  0378-037a : parport0\nd000-dfff : PCI Bus 0000:02\n  d010-d017 : parport1\n");
    struct Case {
        std::string typed;
        unsigned base;
        Environment extra;
    };
    const Case cases[] = {{"53264", 53264, {}},
                          {"&H278", 632, {}},
                          {"59392", 59392, {{"TORVELIN_DEVPORT_BASES", "0xE800"}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        DoubleRun each;
        Environment env = each.environment(
            "/dev/port,devport,base=" + std::to_string(c.base) + card_option(), "devport");
        env.insert(c.extra.begin(), c.extra.end());
        const auto result = run_redirected(each.directory.path(), env, c.typed + "\n\n\nn\n", {},
                                           {}, listings.in_child());
        expect_card_read(each, result, c.base);
    }

    // Typed 100 (64h, the keyboard controller), or 889 and 890, beside the port at 888: not one
    // access, no card, and the line at the end.
    for (const unsigned typed : {100u, 889u, 890u}) {
        SCOPED_TRACE(typed);
        DoubleRun each;
        const auto result = run_redirected(
            each.directory.path(),
            each.environment("/dev/port,devport,base=" + std::to_string(typed) + card_option(),
                             "devport"),
            std::to_string(typed) + "\n\n\n", {}, {}, listings.in_child());
        EXPECT_NE(result.output.find("CARTE NON DETECTEE"), std::string::npos);
        EXPECT_EQ(each.pin_accesses(), "");
        char log[64];
        std::snprintf(log, sizeof log, "W %04X 00\nR %04X 00\n", typed, typed + 1);
        EXPECT_EQ(read_file(each.port_log), log);
        EXPECT_EQ(result.errors,
                  "torvelin: no parallel port at " + std::to_string(typed) + " (" +
                      (typed == 100   ? "64"
                       : typed == 889 ? "379"
                                      : "37A") +
                      "h); this machine has parport0 at 888 (378h), parport1 at 53264 (D010h) in "
                      "/proc/ioports, besides the standard bases 956 (3BCh), 888 (378h), 632 "
                      "(278h)\n");
    }
}

// A named base that may reach another device is refused before the first screen.
TEST_F(ListedPorts, DevportRefusesANamedBaseThatAnotherDeviceHolds) {
    listings.list_ioports("0000-0cf7 : PCI Bus 0000:00\n  02f8-02ff : serial\n");
    struct Case {
        const char* named;
        const char* line;
    };
    const Case cases[] = {
        {"0x64", "100 (64h) lies among the PC's own controllers (0h-FFh), never a parallel port"},
        {"0xCF8",
         "3320 (CF8h) reaches the PCI configuration ports (CF8h-CFFh), never a parallel port"},
        {"0xD010,760",
         "760 (2F8h) is held by serial (02F8-02FF in /proc/ioports), never a parallel port"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        DoubleRun each;
        Environment env = each.environment("/dev/port,devport" + card_option(), "devport");
        env["TORVELIN_DEVPORT_BASES"] = c.named;
        const auto result =
            run_redirected(each.directory.path(), env, one_card, {}, {}, listings.in_child());
        EXPECT_EQ(result.exit_status, 2);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.errors, "torvelin: TORVELIN_DEVPORT_BASES: " + std::string(c.line) + "\n");
        EXPECT_EQ(each.pin_accesses(), "");
    }
}

// At a base where no port answers (an empty bus reads FFh), raw port I/O would read a card of
// ones: the look at the data register finds no port, and the program stops before any file.
TEST(ParallelPortProgram, DevportWhereNoPortAnswersStopsAfterTheAddress) {
    DoubleRun run;
    const auto result = run_redirected(
        run.directory.path(),
        run.environment("/dev/port,devport,base=632" + card_option(), "devport"), one_card);
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.output.find("nom du fichier"), std::string::npos) << result.output;
    EXPECT_EQ(result.errors,
              "torvelin: no parallel port answers at 888 (378h) (AAh written to its data register "
              "read back as FFh)\n");
    EXPECT_EQ(read_file(run.port_log), "W 0378 AA\nR 0378 FF\nW 0378 00\n");
    EXPECT_FALSE(std::filesystem::exists(run.dump()));
}

// In a chroot whose root is a plain directory, not a mount point, the listings cannot be made
// private: the tests that need them skip with their reason instead of failing. The test program
// runs them in such a chroot, made of the host's own folders bound in a mount namespace.
TEST(ListedPortsInAChroot, SkipWithTheirReason) {
    if (!PrivateDriverListings(TemporaryDirectory().path()).possible()) {
        GTEST_SKIP() << "needs the private listings on the host itself";
    }
    TemporaryDirectory work;
    const std::filesystem::path root = work.path() / "root";
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    std::vector<std::filesystem::path> bound = {
        "/usr", "/etc", "/proc", "/dev", "/tmp", TORVELIN_SOURCE_DIR, self.parent_path()};
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> links;
    for (const char* top : {"/bin", "/sbin", "/lib", "/lib64", "/lib32", "/libx32"}) {
        if (std::filesystem::is_symlink(top)) {
            links.emplace_back(root.string() + top, std::filesystem::read_symlink(top));
        } else if (std::filesystem::is_directory(top)) {
            bound.emplace_back(top);
        }
    }
    for (const auto& folder : bound)
        std::filesystem::create_directories(root.string() + folder.string());
    for (const auto& [link, target] : links) std::filesystem::create_symlink(target, link);
    const std::filesystem::path output = work.path() / "output";

    const pid_t child = fork();
    if (child == 0) {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            _exit(126);
        for (const auto& folder : bound) {
            const std::string inside = root.string() + folder.string();
            if (mount(folder.c_str(), inside.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
                _exit(126);
        }
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || chroot(root.c_str()) != 0 || chdir("/") != 0) _exit(126);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        execl(self.c_str(), self.c_str(), "--gtest_filter=ListedPorts.*", nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const std::string run = read_file(output);
    ASSERT_TRUE(WIFEXITED(status)) << run;
    EXPECT_EQ(WEXITSTATUS(status), 0) << run;
    EXPECT_EQ(run.find("FAILED"), std::string::npos) << run;
    EXPECT_NE(run.find("[  PASSED  ] 0 tests"), std::string::npos) << run;
    EXPECT_NE(run.find("[  SKIPPED ] ListedPorts."), std::string::npos) << run;
    EXPECT_NE(run.find("a root directory that is a mount point"), std::string::npos) << run;
}

}  // namespace
}  // namespace torvelin
