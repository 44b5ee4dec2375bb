// The built program's ways out, as a user meets them: on a terminal and with redirected
// handles, each leaves the files written and the terminal as it was.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/file_fixture.hpp"
#include "tests/support/program_runs.hpp"

namespace torvelin {
namespace {

using testing_support::read_file;

// The built program, ended by a port that fails in the middle of the reading: the port log
// reaches the file size limit a few tokens into the dump. The tokens printed so far are in the
// file, one line on standard error names the fault, the status is 2, and on a terminal its
// modes are as they were before the program started.
testing_support::Environment logged_card(const std::filesystem::path& directory) {
    return {{"TORVELIN_PORT", "sim:" + testing_support::sample_card().string()},
            {"TORVELIN_PORT_LOG", (directory / "ports.log").string()}};
}

void expect_part_of_the_dump(const std::filesystem::path& file) {
    const std::string dump = read_file(file);
    EXPECT_GT(dump.size(), 0u);
    EXPECT_LT(dump.size(), 512u);
    EXPECT_EQ(dump, read_file(testing_support::sample_card()).substr(0, dump.size()));
}

constexpr rlim_t log_limit = 600;  // 60 port accesses: about 18 bits read

TEST(ProgramLifecycle, PortFailureWithRedirectedHandlesWritesTheFileAndOneLine) {
    testing_support::TemporaryDirectory directory;
    testing_support::RedirectedResult result;
    {
        testing_support::FileSizeLimit limit(log_limit);
        result = testing_support::run_redirected(directory.path(), logged_card(directory.path()),
                                                 "888\n\n\nn\n");
    }
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_TRUE(result.errors.starts_with("torvelin: TORVELIN_PORT_LOG: ")) << result.errors;
    EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
    EXPECT_EQ(result.output.find("Appuyez"), std::string::npos);
    expect_part_of_the_dump(directory.path() / "CARTE.CAR");
}

// Every way out on a terminal leaves it in the modes a fresh terminal has: raw while the
// program runs, as it was once the program has ended.
TEST(ProgramLifecycle, EveryWayOutGivesTheTerminalItsModesBack) {
    using testing_support::PtySession;
    struct Case {
        const char* what;
        rlim_t file_limit;  // 0: none
        std::function<void(PtySession&)> drive;
        int exit_status;
        const char* last_text;
        bool key_wait;
        bool reading_cut = false;  // the dump file holds the tokens printed before the end
    };
    const Case cases[] = {
        {"the program end", 0,
         [](PtySession& terminal) {
             terminal.type("888\r\r\r");
             ASSERT_TRUE(terminal.wait_for_text("tester une autre carte (O/n?"));
             terminal.type("n\r");
         },
         0, "fichier CARTE.CAR disponible", false},
        {"an error report and its key wait", 0,
         [&](PtySession& terminal) {
             terminal.type("888\rA.TXT\r");
             terminal.answer_key_wait("x");
         },
         0, "Nom de fichier incorrect", true},
        {"the break stop and its key wait", 0,
         [&](PtySession& terminal) {
             terminal.type("\x03");
             terminal.answer_key_wait("x");
         },
         0, "*Rupture*", true},
        {"a termination signal", 0, [](PtySession& terminal) { terminal.send_signal(SIGTERM); }, 0,
         "(888 en général): ?", false},
        {"a port that fails", log_limit,
         [](PtySession& terminal) {
             terminal.type("888\r\r");
             ASSERT_TRUE(terminal.wait_for_text("pressez ENTREE"));
             terminal.type("\r");
         },
         2, "torvelin: TORVELIN_PORT_LOG: ", false, true},
    };
    // What a fresh terminal's modes are, from one that no program has touched.
    int fresh_master = -1, fresh_slave = -1;
    ASSERT_EQ(::openpty(&fresh_master, &fresh_slave, nullptr, nullptr, nullptr), 0);
    termios fresh{};
    ASSERT_EQ(::tcgetattr(fresh_slave, &fresh), 0);
    ::close(fresh_slave);
    ::close(fresh_master);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TemporaryDirectory directory;
        std::optional<testing_support::FileSizeLimit> limit;
        if (c.file_limit != 0) limit.emplace(c.file_limit);
        PtySession terminal(directory.path(), logged_card(directory.path()));
        limit.reset();
        ASSERT_TRUE(terminal.wait_for_text("(888 en général): ?"));
        // The program's own terminal, held open here so that its modes can be read after the end.
        const std::string slave = "/proc/" + std::to_string(terminal.pid()) + "/fd/0";
        const int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        termios modes{};
        ASSERT_EQ(::tcgetattr(fd, &modes), 0);
        EXPECT_EQ(modes.c_lflag & (ICANON | ECHO | ISIG), 0u);  // raw while the program runs
        c.drive(terminal);
        EXPECT_EQ(terminal.wait_for_exit(), c.exit_status);
        ASSERT_EQ(::tcgetattr(fd, &modes), 0);
        ::close(fd);
        EXPECT_EQ(modes.c_iflag, fresh.c_iflag);
        EXPECT_EQ(modes.c_oflag, fresh.c_oflag);
        EXPECT_EQ(modes.c_lflag, fresh.c_lflag);
        EXPECT_EQ(std::memcmp(modes.c_cc, fresh.c_cc, sizeof modes.c_cc), 0);
        const std::string screen = terminal.screen_text();
        EXPECT_NE(screen.find(c.last_text), std::string::npos) << screen;
        EXPECT_EQ(screen.find("Appuyez") != std::string::npos, c.key_wait) << screen;
        if (c.reading_cut) expect_part_of_the_dump(directory.path() / "CARTE.CAR");
    }
}

// A terminal closed while the key wait waits ends the program, also when its hang-up signal
// does not arrive (here it is blocked).
TEST(ProgramLifecycle, TerminalClosedDuringTheKeyWaitEndsTheProgram) {
    testing_support::TemporaryDirectory directory;
    sigset_t hang_up_signal, previous;
    sigemptyset(&hang_up_signal);
    sigaddset(&hang_up_signal, SIGHUP);
    ::pthread_sigmask(SIG_BLOCK, &hang_up_signal, &previous);
    testing_support::PtySession terminal(
        directory.path(), {{"TORVELIN_PORT", "sim:" + testing_support::sample_card().string()}});
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ASSERT_TRUE(terminal.wait_for_text("(888 en général): ?"));
    terminal.type("888\rA.TXT\r");
    ASSERT_TRUE(terminal.wait_for_text("Appuyez sur une touche pour retourner au système"));
    terminal.hang_up();
    EXPECT_EQ(terminal.wait_for_exit(std::chrono::seconds(5)), 0);
}

}  // namespace
}  // namespace torvelin
