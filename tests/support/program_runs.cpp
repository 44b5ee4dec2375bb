#include "tests/support/program_runs.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace torvelin::testing_support {

namespace {

std::vector<std::string> environment_strings(const Environment& env) {
    Environment all = {{"PATH", "/usr/bin:/bin"}, {"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}};
    for (const auto& [name, value] : env) all[name] = value;
    std::vector<std::string> strings;
    for (const auto& [name, value] : all) strings.push_back(name + "=" + value);
    return strings;
}

// The program with the arguments: torvelin, the decoder, or an interactive shell to start them
// from.
[[noreturn]] void exec_program(const std::filesystem::path& directory, const Environment& env,
                               const char* program, const Arguments& arguments) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    // A run that ends by a signal leaves no core file behind.
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    std::vector<std::string> strings = environment_strings(env);
    std::vector<char*> envp;
    for (std::string& s : strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<char*> argv = {const_cast<char*>(program)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execve(program, argv.data(), envp.data());
    _exit(127);
}

void drain(int fd, std::string& into) {
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            into.append(buffer, static_cast<std::size_t>(got));
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            return;
        }
    }
}

}  // namespace

TemporaryDirectory::TemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "torvelin-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

std::filesystem::path sample_card() {
    return std::filesystem::path(TORVELIN_SOURCE_DIR) / "samples" / "card.car";
}

pid_t start_program(const std::filesystem::path& directory, const Environment& env, int input,
                    int output, int errors) {
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        setsid();
        for (int fd : {input, output, errors}) {
            if (isatty(fd) == 1) ioctl(fd, TIOCSCTTY, 0);
        }
        dup2(input, STDIN_FILENO);
        dup2(output, STDOUT_FILENO);
        dup2(errors, STDERR_FILENO);
        exec_program(directory, env, TORVELIN_BINARY, {});
    }
    return pid;
}

RedirectedResult run_redirected(const std::filesystem::path& directory, const Environment& env,
                                const std::string& input, const Arguments& arguments,
                                const std::vector<int>& closed,
                                const std::function<void()>& in_child) {
    return run_captured(directory, env, input, TORVELIN_BINARY, arguments, closed, in_child);
}

RedirectedResult run_decoder(const std::filesystem::path& directory, const Arguments& arguments) {
    return run_captured(directory, {}, "", TORVELIN_DECODE_BINARY, arguments, {}, {});
}

RedirectedResult run_captured(const std::filesystem::path& directory, const Environment& env,
                              const std::string& input, const char* program,
                              const Arguments& arguments, const std::vector<int>& closed,
                              const std::function<void()>& in_child) {
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 ||
        pipe2(err_pipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        dup2(in_pipe[0], STDIN_FILENO);
        dup2(out_pipe[1], STDOUT_FILENO);
        dup2(err_pipe[1], STDERR_FILENO);
        for (const int fd : closed) close(fd);
        if (in_child) in_child();
        exec_program(directory, env, program, arguments);
    }
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    // The input is small; a pipe holds it whole, so writing it first cannot dead-lock.
    std::size_t done = 0;
    signal(SIGPIPE, SIG_IGN);
    while (done < input.size()) {
        const ssize_t wrote = write(in_pipe[1], input.data() + done, input.size() - done);
        if (wrote <= 0) break;
        done += static_cast<std::size_t>(wrote);
    }
    close(in_pipe[1]);
    RedirectedResult result;
    drain(out_pipe[0], result.output);
    drain(err_pipe[0], result.errors);
    close(out_pipe[0]);
    close(err_pipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

PtySession::PtySession(const std::filesystem::path& directory, const Environment& env, int rows,
                       int columns, const Arguments& arguments)
    : PtySession(directory, env, rows, columns, arguments, false) {}

std::unique_ptr<PtySession> PtySession::shell(const std::filesystem::path& directory,
                                              const Environment& env) {
    Environment with_prompt = env;
    with_prompt["PS1"] = "sh> ";
    return std::unique_ptr<PtySession>(new PtySession(directory, with_prompt, 25, 80, {}, true));
}

std::string PtySession::program_path() {
    return TORVELIN_BINARY;
}

PtySession::PtySession(const std::filesystem::path& directory, const Environment& env, int rows,
                       int columns, const Arguments& arguments, bool run_shell)
    : terminal_(std::make_unique<EmulatedTerminal>(platform::TerminalSize{rows, columns})),
      rows_(rows) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) {
        if (run_shell) exec_program(directory, env, "/bin/bash", {"--norc", "--noprofile", "-i"});
        exec_program(directory, env, TORVELIN_BINARY, arguments);
    }
}

PtySession::~PtySession() {
    if (!exited_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
}

void PtySession::type(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(master_, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) throw std::runtime_error("write to the pseudo-terminal failed");
        done += static_cast<std::size_t>(wrote);
    }
}

bool PtySession::pump(std::chrono::milliseconds timeout) {
    pollfd fd{master_, POLLIN, 0};
    const int ready = poll(&fd, 1, static_cast<int>(timeout.count()));
    if (ready <= 0) return false;
    char buffer[4096];
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) return false;
    terminal_->feed(std::string(buffer, static_cast<std::size_t>(got)));
    return true;
}

bool PtySession::wait_for_text(const std::string& utf8_text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (screen_text().find(utf8_text) != std::string::npos) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pump(std::min(left, std::chrono::milliseconds(50)));
    }
}

bool PtySession::wait_for_cursor_shown_at(int column, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!cursor_visible() || cursor_column() != column) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        pump(std::chrono::milliseconds(50));
    }
    return true;
}

int PtySession::wait_for_exit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!exited_ && std::chrono::steady_clock::now() < deadline) {
        pump(std::chrono::milliseconds(20));
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            if (WIFEXITED(status)) exit_status_ = WEXITSTATUS(status);
            if (WIFSIGNALED(status)) exit_signal_ = WTERMSIG(status);
            while (pump(std::chrono::milliseconds(20))) {
            }
        }
    }
    return exit_status_;
}

void PtySession::send_signal(int signal_number) {
    kill(pid_, signal_number);
}

::testing::AssertionResult PtySession::wait_until_shows(const platform::Frame& frame,
                                                        std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        ::testing::AssertionResult shown = terminal_->shows(frame);
        if (shown) return shown;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return shown;
        pump(std::min(left, std::chrono::milliseconds(50)));
    }
}

pid_t PtySession::foreground_group() const {
    return tcgetpgrp(master_);
}

termios PtySession::modes() const {
    termios modes{};
    tcgetattr(master_, &modes);
    return modes;
}

void PtySession::hang_up() {
    if (master_ >= 0) close(master_);
    master_ = -1;
}

std::string PtySession::row(int row) const {
    return terminal_->row_text(row);
}

std::string PtySession::screen_text() const {
    std::string text;
    for (int r = 0; r < rows_; ++r) text += row(r) + "\n";
    return text;
}

int PtySession::cursor_row() const {
    return terminal_->cursor_row();
}

int PtySession::cursor_column() const {
    return terminal_->cursor_column();
}

int PtySession::foreground(int row, int column) const {
    return terminal_->foreground(row, column);
}

}  // namespace torvelin::testing_support
