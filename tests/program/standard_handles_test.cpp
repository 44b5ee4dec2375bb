// The program's redirected standard handles as a script meets them: whoever feeds the input
// through a pipe sees each question before the program waits for the answer, the output is
// whole on every way out, and a script that shares an answers file with the program finds the
// file's offset just after the last byte the program took.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/file_events.hpp"
#include "tests/support/program_runs.hpp"

namespace torvelin {
namespace {

using testing_support::Environment;
using testing_support::read_file;
using testing_support::run_redirected;
using testing_support::sample_card;
using testing_support::start_program;
using testing_support::TemporaryDirectory;
using testing_support::wait_for_port_reads;
using testing_support::with_sample_card;

const std::string one_card_answers = testing_support::one_card;

// Reads the descriptor into `into` until it holds `text` (true), the other end closes or the
// time runs out (false).
bool read_until(int fd, std::string& into, const std::string& text,
                std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (into.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char buffer[4096];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) return false;
        into.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

void write_all(int fd, const std::string& bytes) {
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// The exit status; -1 when the program did not exit by itself within ten seconds (it is killed).
// The process's own descriptor becomes readable as it exits.
int exit_status_of(pid_t pid) {
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    pollfd exited{process, POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&exited, 1, 10000);
    } while (ready < 0 && errno == EINTR);
    if (process >= 0) ::close(process);
    int status = 0;
    if (ready != 1) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
    }
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The program with its keys and standard error on a pseudo-terminal and its standard output to a
// pipe: the test types on the terminal's other side and reads the pipe.
struct KeysFromATerminal {
    int controller = -1;
    int output = -1;  // the pipe's end to read
    pid_t pid = -1;
    bool ended = false;

    KeysFromATerminal() = default;
    ~KeysFromATerminal() {
        if (pid > 0 && !ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (output >= 0) ::close(output);
        if (controller >= 0) ::close(controller);
    }
    KeysFromATerminal(const KeysFromATerminal&) = delete;
    KeysFromATerminal& operator=(const KeysFromATerminal&) = delete;

    // Under ASSERT_NO_FATAL_FAILURE.
    void start(const TemporaryDirectory& directory, const Environment& env) {
        int terminal = -1;
        winsize size{25, 80, 0, 0};
        ASSERT_EQ(::openpty(&controller, &terminal, nullptr, nullptr, &size), 0);
        int pipe_ends[2];
        ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
        output = pipe_ends[0];
        pid = start_program(directory.path(), env, terminal, pipe_ends[1], terminal);
        ::close(terminal);
        ::close(pipe_ends[1]);
    }

    // A termination request; the exit status. The terminal's side is drained meanwhile, so that
    // the program's screen output never blocks it.
    int terminate() {
        ::kill(pid, SIGTERM);
        std::string screen;
        read_until(controller, screen, "\x01never\x01", std::chrono::milliseconds(300));
        ended = true;
        return exit_status_of(pid);
    }
};

// Each answer is written only once its question has arrived on the standard output, as an
// operator's script on two pipes does; the output is the same as with every answer given at once.
TEST(RedirectedHandles, EachQuestionArrivesBeforeTheProgramWaitsForItsAnswer) {
    TemporaryDirectory directory;
    int input[2], output[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    const pid_t pid = start_program(directory.path(), with_sample_card(), input[0], output[1], 2);
    ::close(input[0]);
    ::close(output[1]);

    std::string seen;
    const std::pair<const char*, const char*> conversation[] = {
        {"(888 en g\x82n\x82ral): ? ", "888\n"},
        {"nom du fichier (sans extension) ? ", "\n"},
        {"pressez ENTREE", "\n"},
        {"(O/n? ", "n\n"},
    };
    for (const auto& [question, answer] : conversation) {
        ASSERT_TRUE(read_until(output[0], seen, question)) << "waiting for " << question << seen;
        write_all(input[1], answer);
    }
    ::close(input[1]);
    read_until(output[0], seen, "\x01never\x01");
    ::close(output[0]);
    EXPECT_EQ(exit_status_of(pid), 0);

    TemporaryDirectory again;
    EXPECT_EQ(seen, run_redirected(again.path(), with_sample_card(), "888\n\n\nn\n").output);
}

// With the keys from a terminal and the output to a pipe, the question is on the pipe while the
// program waits for a key, and a termination there loses nothing of it.
TEST(RedirectedHandles, OutputToAPipeIsWholeWhileTheTerminalIsAwaited) {
    TemporaryDirectory directory;
    KeysFromATerminal program;
    ASSERT_NO_FATAL_FAILURE(program.start(directory, with_sample_card()));

    std::string seen;
    EXPECT_TRUE(read_until(program.output, seen, "g\x82n\x82ral): ? ")) << seen;
    EXPECT_EQ(program.terminate(), 0);
    read_until(program.output, seen, "\x01never\x01");
    EXPECT_EQ(seen.substr(seen.size() - 2), "? ");
}

// A pause during a slow read, keys from the terminal and the output to a pipe: the pipe has what
// the read printed so far while the program holds.
TEST(RedirectedHandles, APauseHandsThePipeWhatWasPrinted) {
    TemporaryDirectory directory;
    Environment env = with_sample_card();
    env["TORVELIN_PORT_PACE"] = "2000";  // about a second and a half for the read
    const auto port_log = directory.path() / "ports.log";
    env["TORVELIN_PORT_LOG"] = port_log.string();
    KeysFromATerminal program;
    ASSERT_NO_FATAL_FAILURE(program.start(directory, env));
    const int output = program.output;
    const int controller = program.controller;

    std::string seen;
    ASSERT_TRUE(read_until(output, seen, "g\x82n\x82ral): ? ")) << seen;
    write_all(controller, "888\r\r");
    ASSERT_TRUE(read_until(output, seen, "pressez ENTREE")) << seen;
    write_all(controller, "\r");
    // The card's presence, then its first bit are read; the second bit's read comes after the
    // first bit was printed. A pause typed before would hold the program ahead of the read.
    ASSERT_TRUE(wait_for_port_reads(port_log, 3)) << read_file(port_log);
    write_all(controller, "\x1bp");  // Alt+P
    // A paced read under a loaded machine can take many times its second and a half: the
    // deadlines only bound a hang.
    constexpr auto read_deadline = std::chrono::seconds(60);
    ASSERT_TRUE(read_until(output, seen, "CONTENU DE LA CARTE : \r\n1 ", read_deadline)) << seen;
    EXPECT_EQ(seen.find("disponible"), std::string::npos) << seen;
    write_all(controller, "x");  // ends the pause
    EXPECT_TRUE(read_until(output, seen, "(O/n? ", read_deadline)) << seen;
    EXPECT_EQ(program.terminate(), 0);
}

// A pipe whose reader stopped reading, full with the output of many cards: a termination still
// ends the program, and the file being written keeps what was printed to it.
TEST(RedirectedHandles, ATerminationEndsAWriteToAPipeThatNobodyReads) {
    TemporaryDirectory directory;
    std::string answers = "888\n";
    for (int card = 0; card < 200; ++card) answers += "\n\no\n";
    const auto answers_file = directory.path() / "answers";
    {
        const int fd = ::open(answers_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        write_all(fd, answers);
        ::close(fd);
    }
    const int input = ::open(answers_file.c_str(), O_RDONLY | O_CLOEXEC);
    int output[2];
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    const int errors = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t pid = start_program(directory.path(), with_sample_card(), input, output[1], errors);
    ::close(output[1]);
    // The pipe holds 64 KiB; a card's screen output is about 850 bytes.
    EXPECT_TRUE(testing_support::wait_for_pipe_bytes(output[0], 60000));
    ::kill(pid, SIGTERM);
    EXPECT_EQ(exit_status_of(pid), 0);
    // The card being read when the output stalled: what was printed of it, nothing else.
    const std::string dump = read_file(directory.path() / "CARTE.CAR");
    EXPECT_EQ(dump, read_file(sample_card()).substr(0, dump.size()));
    ::close(output[0]);
    ::close(input);
    ::close(errors);
}

// `{ torvelin; rest; } < answers`: the rest starts right after the last byte the program took,
// whichever way it ended. A CR ends a line at once, so the LF after the last one is not taken.
TEST(RedirectedHandles, AnAnswersFileIsLeftJustAfterTheLastByteTaken) {
    struct Case {
        const char* name;
        std::string taken;
        std::string rest;
    };
    const Case cases[] = {
        {"program end", "888\n\n\nn\n", "REST\n"},
        {"error report", "888\nA.TXT\n", "\n\nn\n"},
        {"end on CR", "888\r\r\rn\r", "REST\n"},
        {"end on CR LF", "888\r\n\r\n\r\nn\r\n", "REST\n"},
        // The last CR is the last byte of the first block read, its LF the first of the next.
        {"CR LF across two blocks", std::string(4083, 'x') + "\r\n888\r\n\r\n\r\nn\r\n", "REST\n"},
        {"end of the input", "888\n", ""},
        {"a second card", "888\nun\n\no\ndeux\n\nN\n", std::string(5000, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory directory;
        const auto answers = directory.path() / "answers";
        {
            const int fd = ::open(answers.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ASSERT_GE(fd, 0);
            write_all(fd, c.taken + c.rest);
            ::close(fd);
        }
        const int input = ::open(answers.c_str(), O_RDONLY | O_CLOEXEC);
        const int output = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(input, 0);
        const pid_t pid =
            start_program(directory.path(), with_sample_card(), input, output, output);
        EXPECT_EQ(exit_status_of(pid), 0);
        EXPECT_EQ(::lseek(input, 0, SEEK_CUR), static_cast<off_t>(c.taken.size()));
        ::close(input);
        ::close(output);
        EXPECT_EQ(read_file(answers), c.taken + c.rest);
    }
}

// The line editor's beep is the byte 07h on standard output, as the reports are: with standard
// output redirected it lands in the transcript, and the terminal, which still shows the screen,
// stays silent. A zero byte beeps once; 300 characters beep at each group of 16 that would take
// the line past 255.
TEST(RedirectedHandles, TheEditorsBeepGoesWhereStandardOutputGoes) {
    struct Case {
        const char* name;
        std::string answers;
        long beeps;
    };
    const Case cases[] = {
        {"a zero byte", std::string(1, '\0') + one_card_answers, 1},
        {"300 characters", std::string(300, 'x') + "\n" + one_card_answers, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory directory;
        const auto answers = directory.path() / "answers";
        const auto transcript = directory.path() / "transcript";
        testing_support::write_file(answers, c.answers);
        const int input = ::open(answers.c_str(), O_RDONLY | O_CLOEXEC);
        const int output = ::open(transcript.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        int controller = -1;
        int terminal = -1;
        winsize size{25, 80, 0, 0};
        ASSERT_EQ(::openpty(&controller, &terminal, nullptr, nullptr, &size), 0);
        const pid_t pid =
            start_program(directory.path(), with_sample_card(), input, output, terminal);
        ::close(terminal);
        std::string screen;
        read_until(controller, screen, "\x01never\x01");  // until the program lets go of it
        EXPECT_EQ(exit_status_of(pid), 0);
        ::close(controller);
        ::close(input);
        ::close(output);
        const std::string written = read_file(transcript);
        EXPECT_NE(written.find("fichier CARTE.CAR disponible"), std::string::npos) << written;
        EXPECT_EQ(std::count(written.begin(), written.end(), '\x07'), c.beeps);
        EXPECT_EQ(std::count(screen.begin(), screen.end(), '\x07'), 0);
    }
}

}  // namespace
}  // namespace torvelin
