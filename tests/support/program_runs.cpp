/*
 * Starts programs in forked children for the tests, feeds them input and collects what they write
 * and how they end. The start paths meet in exec_program(), which sets the directory and
 * environment and never returns to its caller. A redirected run goes through run_captured():
 * exchange() drains the pipes until they end, and only then is the child reaped. A PtySession
 * lives longer: its wait functions call pump(), which moves terminal output both into a byte
 * record and into the emulated terminal, so the screen a test sees is only as fresh as the last
 * pump. Helpers that read /proc tell when a thread has taken a name or gone to sleep, so that keys
 * and signals can be sent at the right moment.
 */
#include "tests/support/program_runs.hpp"

#include <fcntl.h>
#include <linux/cn_proc.h>
#include <linux/connector.h>
#include <linux/netlink.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "runtime/errors/error_report.hpp"
#include "tests/support/file_events.hpp"

namespace torvelin::testing_support {

namespace {

// Built in layers, a later one replacing an earlier one's value of the same name: the defaults,
// the sanitizer settings, then the caller's entries. With env {TERM: dumb} the result has
// TERM=dumb once, beside the default PATH and LANG. Nothing else of the test's own environment
// reaches the program.
std::vector<std::string> environment_strings(const Environment& env) {
    Environment all = {{"PATH", "/usr/bin:/bin"}, {"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}};
    // A sanitizer build's programs take the sanitizers' settings of the test run (its
    // suppressions, how it halts), as the test program itself does.
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) all[name] = value;
    }
    // The caller's entries come last so that they win: the ASAN_OPTIONS set by preloading() must
    // replace the one taken from the test run.
    for (const auto& [name, value] : env) all[name] = value;
    std::vector<std::string> strings;
    for (const auto& [name, value] : all) strings.push_back(name + "=" + value);
    return strings;
}

// The program with the arguments: torvelin, the decoder, or an interactive shell to start them
// from.
[[noreturn]] void exec_program(const std::filesystem::path& directory, const Environment& env,
                               const char* program, const Arguments& arguments) {
    // This runs in the forked child, so failures leave by _exit: exit would run the test process's
    // exit handlers and flush its copied buffers a second time.
    if (chdir(directory.c_str()) != 0) _exit(126);
    // A run that ends by a signal leaves no core file behind.
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    std::vector<std::string> strings = environment_strings(env);
    std::vector<char*> envp;
    // The pointers lead into the strings of the vector above, which must therefore be complete
    // before this loop and stay unchanged until execve.
    for (std::string& s : strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<char*> argv = {const_cast<char*>(program)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // There is no search of PATH here, so the program must be given as a path. The call returns
    // only when it fails, and the run then shows exit status 127.
    execve(program, argv.data(), envp.data());
    _exit(127);
}

// Writes the input and reads standard output and standard error at the same time, until both
// end: a program that fills one pipe while the runner waits on another would never finish.
void exchange(int input_fd, const std::string& input, int output_fd, std::string& output,
              int errors_fd, std::string& errors) {
    std::size_t written = 0;
    // With nothing to send, the pipe is closed at once, so that a program reading its standard
    // input sees the end instead of waiting for ever.
    if (input.empty()) {
        close(input_fd);
        input_fd = -1;
    }
    // A stream that has ended gets descriptor -1: poll passes over negative descriptors, and the
    // loop ends once all three are negative.
    pollfd fds[3] = {{input_fd, POLLOUT, 0}, {output_fd, POLLIN, 0}, {errors_fd, POLLIN, 0}};
    std::string* const into[3] = {nullptr, &output, &errors};
    while (fds[0].fd >= 0 || fds[1].fd >= 0 || fds[2].fd >= 0) {
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("poll failed");
        }
        if (fds[0].fd >= 0 && fds[0].revents != 0) {
            // A write may take only part of the input. If the pipe has room for 65536 bytes, an
            // input of 100000 goes as 65536 first, and the other 34464 follow as the program
            // reads.
            const ssize_t wrote =
                (fds[0].revents & POLLOUT) != 0
                    ? write(input_fd, input.data() + written, input.size() - written)
                    : -1;
            if (wrote > 0) written += static_cast<std::size_t>(wrote);
            // A program that ends without reading all of its input closes the pipe under us.
            if (written == input.size() || (wrote < 0 && errno != EINTR && errno != EAGAIN)) {
                close(input_fd);
                fds[0].fd = -1;
            }
        }
        for (int stream = 1; stream < 3; ++stream) {
            if (fds[stream].fd < 0 || fds[stream].revents == 0) continue;
            char buffer[4096];
            // Read on any event, not just POLLIN: a closed pipe may report only POLLHUP, and it is
            // the read's 0 that ends the stream here.
            const ssize_t got = read(fds[stream].fd, buffer, sizeof buffer);
            if (got > 0) {
                into[stream]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                close(fds[stream].fd);
                fds[stream].fd = -1;
            }
        }
    }
}

}  // namespace

// mkdtemp creates the directory and writes its final name over the X's in place, so the pattern is
// the real path only after the call.
TemporaryDirectory::TemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "torvelin-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

// The overload with an error code is used because a destructor must not throw: a directory that
// cannot be removed stays behind silently.
TemporaryDirectory::~TemporaryDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// A file that cannot be opened gives an empty string, not an error. The readers of /proc below
// count on this when a thread has ended. Reading to the end of the stream also suits /proc, whose
// files report no size.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

// Replaces what the file held. The temporary stream is flushed and closed at the end of the
// statement, so the bytes can be read back as soon as this returns.
void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::filesystem::path sample_card() {
    return std::filesystem::path(TORVELIN_SOURCE_DIR) / "samples" / "card.car";
}

namespace {

// The id of the process's thread that has the name now, or -1.
pid_t thread_now_named(pid_t pid, const std::string& name) {
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code gone;
    // For a process that is gone, the error code makes this an empty range instead of an
    // exception, and the result is -1.
    for (const auto& task : std::filesystem::directory_iterator(tasks, gone)) {
        // The kernel ends the name with a newline and keeps at most 15 characters of it, so a
        // longer name is never found.
        if (read_file(task.path() / "comm") == name + "\n")
            return static_cast<pid_t>(std::stol(task.path().filename().string()));
    }
    return -1;
}

// The kernel's news of processes (the process events connector), which tells of every thread
// that changes its name. Only a privileged user may listen: otherwise it is not open().
class ProcessEvents {
public:
    // Subscribes with one message made of the netlink header, the connector's header and the
    // operation, laid end to end. With headers of 16 and 20 bytes the operation starts at news_at
    // = 36, and the message is 40 bytes long.
    ProcessEvents() : socket_(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_CONNECTOR)) {
        sockaddr_nl address{};
        address.nl_family = AF_NETLINK;
        address.nl_groups = CN_IDX_PROC;
        nlmsghdr header{};
        cn_msg message{};
        const proc_cn_mcast_op op = PROC_CN_MCAST_LISTEN;
        char listen[news_at + sizeof op] = {};
        header.nlmsg_len = sizeof listen;
        header.nlmsg_type = NLMSG_DONE;
        message.id = {CN_IDX_PROC, CN_VAL_PROC};
        message.len = sizeof op;
        std::memcpy(listen, &header, sizeof header);
        std::memcpy(listen + sizeof header, &message, sizeof message);
        std::memcpy(listen + news_at, &op, sizeof op);
        // A socket that could not be bound or subscribed is closed again, so that open() means the
        // news will really come.
        if (socket_ >= 0 &&
            (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
             ::send(socket_, listen, sizeof listen, 0) != static_cast<ssize_t>(sizeof listen))) {
            ::close(socket_);
            socket_ = -1;
        }
    }
    ~ProcessEvents() {
        if (socket_ >= 0) ::close(socket_);
    }
    ProcessEvents(const ProcessEvents&) = delete;
    ProcessEvents& operator=(const ProcessEvents&) = delete;
    bool open() const { return socket_ >= 0; }

    // The thread of the process that takes the name next, or -1 once the deadline has passed.
    pid_t next_named(pid_t pid, const std::string& name,
                     std::chrono::steady_clock::time_point deadline) const {
        // The time left is worked out anew on each pass, so a stream of news about other processes
        // cannot push the deadline back.
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd ready{socket_, POLLIN, 0};
            // The cast cuts off part of a millisecond, hence the 1 added: with 4.7 ms left, poll
            // waits 5 rather than waking early. Less than a whole millisecond counts as time out.
            if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count()) + 1) <= 0)
                return -1;
            char buffer[4096];
            const ssize_t got = ::recv(socket_, buffer, sizeof buffer, 0);
            // News lost to a busy machine (ENOBUFS) may have held the name: it is looked at.
            if (got < 0 && errno == ENOBUFS) {
                const pid_t thread = thread_now_named(pid, name);
                if (thread >= 0) return thread;
            }
            // Also passes over a failed receive, whose -1 is less than any size. The cast to a
            // signed type is what makes that comparison hold.
            if (got < static_cast<ssize_t>(news_at + sizeof(proc_event))) continue;
            proc_event event{};
            // Copied out rather than read in place, since the news at offset 36 of a plain byte
            // buffer need not be aligned for a proc_event.
            std::memcpy(&event, buffer + news_at, sizeof event);
            // The same subscription brings news of forks, execs and exits, and each kind fills a
            // different member of the union read below.
            if (event.what != proc_event::PROC_EVENT_COMM) continue;
            const auto& renamed = event.event_data.comm;
            // The tgid is the process and the pid is the thread. strnlen keeps the comparison
            // inside the array should the name fill it with no terminating zero.
            if (renamed.process_tgid == pid &&
                std::string(renamed.comm, strnlen(renamed.comm, sizeof renamed.comm)) == name)
                return renamed.process_pid;
        }
    }

private:
    // Where the news begins in a message: after the netlink header and the connector's.
    static constexpr std::size_t news_at = sizeof(nlmsghdr) + sizeof(cn_msg);
    // Is -1 when the kernel's news cannot be had.
    int socket_;
};

}  // namespace

// Listened for before the first look, so that a name taken between the look and the wait is
// told. Without the kernel's news, the threads' names are looked at until one has it.
pid_t thread_named(pid_t pid, const std::string& name) {
    // One deadline covers both ways of waiting, by the news or by repeated looks.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    const ProcessEvents events;
    pid_t thread = thread_now_named(pid, name);
    if (thread >= 0) return thread;
    if (events.open()) return events.next_named(pid, name, deadline);
    while (thread < 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        thread = thread_now_named(pid, name);
    }
    return thread;
}

// Looks up to 1000 times, 5 ms apart, so it gives up after about five seconds. A thread that has
// ended reads as an empty line and is waited for just as long before the false.
bool wait_until_asleep(pid_t pid, pid_t thread) {
    const std::filesystem::path stat =
        "/proc/" + std::to_string(pid) + "/task/" + std::to_string(thread) + "/stat";
    for (int tries = 0; tries < 1000; ++tries) {
        // The state follows the name in parentheses, which may hold anything.
        const std::string line = read_file(stat);
        // The last parenthesis is the one that closes the name. For a running thread named "a) S"
        // the line is "71 (a) S) R ...": the first ")" would wrongly show it asleep, the last
        // shows R.
        const std::size_t name_end = line.rfind(')');
        if (name_end != std::string::npos && line.compare(name_end, 3, ") S") == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool wait_for_port_reads(const std::filesystem::path& log, int reads,
                         std::chrono::milliseconds timeout) {
    return wait_for_file(
        log,
        [reads](const std::string& lines) {
            // Only the first line can start without a newline before it, so it is counted apart.
            // In "R 1\nW 2\nR 3\n" it gives 1 and the search for "\nR " adds 1, making 2 reads.
            int seen = lines.starts_with("R ") ? 1 : 0;
            for (std::size_t at = lines.find("\nR "); at != std::string::npos;
                 at = lines.find("\nR ", at + 1))
                ++seen;
            return seen >= reads;
        },
        timeout);
}

Environment with_sample_card() {
    return {{"TORVELIN_PORT", "sim:" + sample_card().string()}};
}

pid_t start_program(const std::filesystem::path& directory, const Environment& env, int input,
                    int output, int errors) {
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // A new session has no controlling terminal, and only a session leader without one may
        // take a terminal by TIOCSCTTY, so this comes before the loop.
        setsid();
        for (int fd : {input, output, errors}) {
            if (isatty(fd) == 1) ioctl(fd, TIOCSCTTY, 0);
        }
        // The copies made by dup2 do not carry the close-on-exec flag, so they stay open in the
        // program even if the originals had it.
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
    // No settings are added, so the decoder gets the defaults and the sanitizer settings alone.
    return run_captured(directory, {}, "", TORVELIN_DECODE_BINARY, arguments, {}, {});
}

RedirectedResult run_captured(const std::filesystem::path& directory, const Environment& env,
                              const std::string& input, const char* program,
                              const Arguments& arguments, const std::vector<int>& closed,
                              const std::function<void()>& in_child) {
    int in_pipe[2], out_pipe[2], err_pipe[2];
    // O_CLOEXEC drops the child's copies of the original pipe ends at the exec. Otherwise the
    // program would itself hold the writing end of its standard input and never see it end.
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 ||
        pipe2(err_pipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        dup2(in_pipe[0], STDIN_FILENO);
        dup2(out_pipe[1], STDOUT_FILENO);
        dup2(err_pipe[1], STDERR_FILENO);
        // Done after the dup2 calls, which would open these descriptors again. For a closed
        // output, exchange() then finds the end at once.
        for (const int fd : closed) close(fd);
        // Still the test's own code, in the test's working directory: exec_program() changes
        // directory only afterwards.
        if (in_child) in_child();
        exec_program(directory, env, program, arguments);
    }
    // The parent must let go of the child's ends: while it held a writing end itself, exchange()
    // would never see that output finish.
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    // Makes a write to a program that has ended fail with EPIPE, which exchange() takes as the end
    // of the input, instead of killing the test process. The setting holds for the whole process
    // and is not put back.
    signal(SIGPIPE, SIG_IGN);
    // A blocking write of a large input would stall inside exchange() while the program's own
    // output pipes fill up.
    fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
    RedirectedResult result;
    // Comes before waitpid: a program blocked on a full pipe would never exit if nobody read it.
    exchange(in_pipe[1], input, out_pipe[0], result.output, err_pipe[0], result.errors);
    int status = 0;
    waitpid(pid, &status, 0);
    // Just one of these two applies; after a signal, exit_status keeps its -1.
    if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

PtySession::PtySession(const std::filesystem::path& directory, const Environment& env, int rows,
                       int columns, const Arguments& arguments)
    : PtySession(directory, env, rows, columns, arguments, Start::program) {}

std::unique_ptr<PtySession> PtySession::shell(const std::filesystem::path& directory,
                                              const Environment& env) {
    Environment with_prompt = env;
    with_prompt["PS1"] = "sh> ";
    // The constructor with a Start is private, out of reach of std::make_unique, so the object is
    // made with new here and in the functions below.
    return std::unique_ptr<PtySession>(
        new PtySession(directory, with_prompt, 25, 80, {}, Start::shell));
}

std::unique_ptr<PtySession> PtySession::without_controlling_terminal(
    const std::filesystem::path& directory, const Environment& env) {
    return std::unique_ptr<PtySession>(
        new PtySession(directory, env, 25, 80, {}, Start::program_without_controlling_terminal));
}

std::unique_ptr<PtySession> PtySession::answering_from(const std::filesystem::path& directory,
                                                       const Environment& env,
                                                       const std::filesystem::path& answers) {
    return std::unique_ptr<PtySession>(
        new PtySession(directory, env, 25, 80, {}, Start::program, answers));
}

std::string PtySession::program_path() {
    return TORVELIN_BINARY;
}

// Every kind of session is made here. The emulated terminal and the pseudo-terminal get the same
// size, so that what the program lays out for its terminal falls on the same cells in the
// emulator.
PtySession::PtySession(const std::filesystem::path& directory, const Environment& env, int rows,
                       int columns, const Arguments& arguments, Start start,
                       const std::filesystem::path& answers)
    : terminal_(std::make_unique<EmulatedTerminal>(platform::TerminalSize{rows, columns})),
      rows_(rows) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    // The child gets the new terminal as its controlling terminal and as standard input, output
    // and error; the parent gets the master side. The size is set from the start, so the program
    // never sees another.
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) {
        // Opened in the child because opening a FIFO for reading blocks until someone opens it for
        // writing: the test must be free to do that after the constructor returns.
        if (!answers.empty()) {
            const int input = ::open(answers.c_str(), O_RDONLY);
            if (input < 0 || dup2(input, STDIN_FILENO) < 0) _exit(126);
            close(input);
        }
        // The shell reads no startup files, which could replace the prompt that shell() puts in
        // PS1.
        if (start == Start::shell)
            exec_program(directory, env, "/bin/bash", {"--norc", "--noprofile", "-i"});
        // setsid forks, since the pseudo-terminal's first process leads its session already, and
        // waits for the program, whose status it returns.
        if (start == Start::program_without_controlling_terminal) {
            // setsid takes the program's path as its own argument, so pid_ is then the process of
            // setsid and the program is its child.
            Arguments under_setsid = {"--wait", TORVELIN_BINARY};
            under_setsid.insert(under_setsid.end(), arguments.begin(), arguments.end());
            exec_program(directory, env, "/usr/bin/setsid", under_setsid);
        }
        exec_program(directory, env, TORVELIN_BINARY, arguments);
    }
}

// A session whose end wait_for_exit() has not seen is killed and reaped here. Once reaped, its
// process id may belong to another process and must not be signalled, which is what exited_
// guards.
PtySession::~PtySession() {
    if (!exited_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
}

// Goes on until the terminal has taken all the bytes, since one write may take only some of them.
void PtySession::type(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(master_, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) throw std::runtime_error("write to the pseudo-terminal failed");
        done += static_cast<std::size_t>(wrote);
    }
}

// The key wait's line shows before its pause begins, so the pause is over by the time it names,
// counted from the line's showing; the key goes once the dialogue's thread has left the pause's
// sleep for its wait for a key (it drops the keys typed so far in between).
void PtySession::answer_key_wait(const std::string& key) {
    if (!wait_for_text("Appuyez sur une touche pour retourner au système"))
        throw std::runtime_error("the key wait's line never showed");
    std::this_thread::sleep_for(runtime::ErrorReports::default_key_wait_pause);
    // The pause and the key wait are both sleeps, so a thread's state alone would not tell them
    // apart; the system call does. Then the other threads must be asleep too.
    if (!wait_until_dialogue_sleeps_in(SYS_futex) || !wait_until_asleep())
        throw std::runtime_error("the key wait never began to wait for a key");
    type(key);
}

bool PtySession::wait_until_dialogue_sleeps_in(long call) const {
    // Started from a shell, the program leads the job in the foreground.
    const pid_t leader = foreground_group();
    // Without a foreground group to go by, the session's own child is taken. The group's number
    // serves as both process and thread id, since a group leader's id is its process id, and that
    // is also its first thread's.
    const pid_t program = leader > 0 ? leader : pid_;
    const std::filesystem::path thread =
        "/proc/" + std::to_string(program) + "/task/" + std::to_string(program);
    for (int tries = 0; tries < 5000; ++tries) {
        // The system call a sleeping thread waits in: its number first, "running" when none.
        const std::string now = read_file(thread / "syscall");
        // The line starts with the call's number in decimal, and atol stops at the space after it:
        // on x86-64 a futex wait begins "202 ".
        if (!now.starts_with("running") && std::atol(now.c_str()) == call) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Makes one read of at most 4096 bytes. False means that nothing came in time, or that the
// terminal has ended or failed; callers that wait go by their own deadline instead. After
// hang_up() the descriptor is -1, which poll ignores, so this just lets the timeout pass.
bool PtySession::pump(std::chrono::milliseconds timeout) {
    pollfd fd{master_, POLLIN, 0};
    const int ready = poll(&fd, 1, static_cast<int>(timeout.count()));
    if (ready <= 0) return false;
    char buffer[4096];
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) return false;
    const std::string bytes(buffer, static_cast<std::size_t>(got));
    output_ += bytes;
    terminal_->feed(bytes);
    return true;
}

// The screen is looked at before anything is read, so text already there is found even with a
// timeout of 0. Rows are joined by newlines, so text that wraps onto a second row does not match.
bool PtySession::wait_for_text(const std::string& utf8_text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (screen_text().find(utf8_text) != std::string::npos) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // Waits in slices of at most 50 ms and never beyond the deadline. Output that arrives
        // sooner ends the slice early.
        pump(std::min(left, std::chrono::milliseconds(50)));
    }
}

// True at once when the text is not on the screen, even if it never was: wait for it to show first
// if its going is what matters.
bool PtySession::wait_for_text_gone(const std::string& utf8_text,
                                    std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (screen_text().find(utf8_text) != std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        pump(std::chrono::milliseconds(50));
    }
    return true;
}

bool PtySession::wait_for_cursor_shown_at(int column, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Both must hold together, since a program may move a hidden cursor across the column while it
    // draws.
    while (!cursor_visible() || cursor_column() != column) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        pump(std::chrono::milliseconds(50));
    }
    return true;
}

// The process's own descriptor becomes readable as it exits; the terminal's output is read
// meanwhile, so that a program blocked on a full terminal can go on.
int PtySession::wait_for_exit(std::chrono::milliseconds timeout) {
    // A child can be reaped only once, so later calls return the status kept from the first.
    if (exited_) return exit_status_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The child has not been reaped yet, so its id cannot have passed to another process in the
    // meantime.
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (process < 0) throw std::runtime_error("pidfd_open failed");
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Running out of time leaves the program alive and exited_ false: the -1 returned is the
        // initial value, and the wait may be called again.
        if (left.count() <= 0) break;
        pollfd ready[2] = {{master_, POLLIN, 0}, {process, POLLIN, 0}};
        if (poll(ready, 2, static_cast<int>(left.count()) + 1) < 0 && errno != EINTR) break;
        if ((ready[0].revents & POLLIN) != 0) pump(std::chrono::milliseconds(0));
        if ((ready[1].revents & POLLIN) == 0) continue;
        int status = 0;
        // Does not block, as the descriptor becomes readable only once the process has ended.
        waitpid(pid_, &status, 0);
        exited_ = true;
        // After a signal exit_status_ stays -1, the same as for a time-out; exit_signal() tells
        // the two apart.
        if (WIFEXITED(status)) exit_status_ = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) exit_signal_ = WTERMSIG(status);
        // What it wrote last may still be on its way through the terminal: a look at the
        // terminal first hands on whatever is on its way, so the reads end with its last byte.
        while (master_ >= 0 && pump(std::chrono::milliseconds(0))) {
        }
        break;
    }
    ::close(process);
    return exit_status_;
}

void PtySession::send_signal(int signal_number) {
    kill(pid_, signal_number);
}

// Looks at the threads one after another, each with its own limit of about five seconds. So each
// was seen asleep at some moment, not necessarily all at the same one.
bool PtySession::wait_until_asleep() const {
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid_) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        // The namespace is needed: inside the class the bare name means this member, which hides
        // the free function.
        if (!testing_support::wait_until_asleep(
                pid_, static_cast<pid_t>(std::stol(task.path().filename().string()))))
            return false;
    }
    return true;
}

::testing::AssertionResult PtySession::wait_until_shows(const platform::Frame& frame,
                                                        std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        ::testing::AssertionResult shown = terminal_->shows(frame);
        // The frame is compared after each read, so a half-drawn screen only leads to another try.
        // The result of the last comparison is what a time-out returns, with its faults.
        if (shown) return shown;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return shown;
        pump(std::min(left, std::chrono::milliseconds(50)));
    }
}

pid_t PtySession::foreground_group() const {
    // Asked through the master side, which the test holds although the terminal is not its own
    // controlling terminal.
    return tcgetpgrp(master_);
}

termios PtySession::modes() const {
    termios modes{};
    tcgetattr(master_, &modes);
    return modes;
}

void PtySession::hang_up() {
    if (master_ >= 0) close(master_);
    // Marks the descriptor as closed, so that the destructor does not close the number again after
    // something else has been given it.
    master_ = -1;
}

std::string PtySession::row(int row) const {
    return terminal_->row_text(row);
}

std::string PtySession::screen_text() const {
    std::string text;
    // Every row is followed by a newline, the last one too, and blank rows give empty lines: 25
    // rows make 25 newlines.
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

int PtySession::background(int row, int column) const {
    return terminal_->background(row, column);
}

}  // namespace torvelin::testing_support
