#pragma once

// Runs of the built program as a user makes them: in a pseudo-terminal whose output a real
// terminal emulator (libvterm) reads, or with standard input and output redirected and no
// controlling terminal. Every run happens in a fresh temporary directory.

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/terminal/display.hpp"
#include "tests/support/emulated_terminal.hpp"

namespace torvelin::testing_support {

using Environment = std::map<std::string, std::string>;
using Arguments = std::vector<std::string>;

// A fresh directory under the system's temporary directory, removed with its contents.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);
std::filesystem::path sample_card();

// The id of the program's thread with that name, waiting until one has it (the input thread
// names itself "keyboard" as it starts, which may be after the first screen), or -1 when the
// time runs out. The dialogue's thread is the process's own id.
pid_t thread_named(pid_t pid, const std::string& name);
// Until the thread sleeps in a wait, or the time runs out: a signal sent before would find the
// wait not begun, and say nothing of how it ends one.
bool wait_until_asleep(pid_t pid, pid_t thread);
// Waits until the port log holds `reads` port reads (true) or the time runs out (false): each line
// is in the log as soon as its access is done, so the log shows how far the program has got.
bool wait_for_port_reads(const std::filesystem::path& log, int reads,
                         std::chrono::milliseconds timeout = std::chrono::seconds(60));
// The simulated connector with the sample card in it.
Environment with_sample_card();
// The answers that read one card into CARTE.CAR, then the end.
inline const std::string one_card = "888\n\n\nn\n";

struct RedirectedResult {
    int exit_status = -1;  // -1 when it did not exit normally
    int signal = 0;        // the signal that ended it, if one did
    std::string output;    // standard output
    std::string errors;    // standard error
};

// Starts the program in its own session with the descriptors as its standard input, output and
// error; a terminal among them becomes its controlling terminal. The caller waits for it.
pid_t start_program(const std::filesystem::path& directory, const Environment& env, int input,
                    int output, int errors);

// Runs the program with the bytes as standard input, standard output and standard error captured,
// in its own session (no controlling terminal), with the environment added to a minimal one.
// The standard descriptors listed in `closed` are closed instead (what they would carry is
// then empty). `in_child` runs in the program's process just before it starts (to give it a host
// of its own).
RedirectedResult run_redirected(const std::filesystem::path& directory, const Environment& env,
                                const std::string& input, const Arguments& arguments = {},
                                const std::vector<int>& closed = {},
                                const std::function<void()>& in_child = {});
// The same for any program with its arguments.
RedirectedResult run_captured(const std::filesystem::path& directory, const Environment& env,
                              const std::string& input, const char* program,
                              const Arguments& arguments, const std::vector<int>& closed,
                              const std::function<void()>& in_child);

// The card decoder with its arguments, in the directory, with nothing on standard input.
RedirectedResult run_decoder(const std::filesystem::path& directory, const Arguments& arguments);

// The program in a pseudo-terminal of the given size, its output read by libvterm.
class PtySession {
public:
    PtySession(const std::filesystem::path& directory, const Environment& env, int rows = 25,
               int columns = 80, const Arguments& arguments = {});
    // An interactive bash with job control in the pseudo-terminal instead, its prompt "sh> ", to
    // start the program from as a user does (type program_path() and Enter).
    static std::unique_ptr<PtySession> shell(const std::filesystem::path& directory,
                                             const Environment& env);
    static std::string program_path();
    // The program with the pseudo-terminal on its standard handles but not as its controlling
    // terminal, as under setsid: /dev/tty cannot be opened. Signals sent go to setsid.
    static std::unique_ptr<PtySession> without_controlling_terminal(
        const std::filesystem::path& directory, const Environment& env);
    // The program with its standard input read from `answers` (a file or a FIFO), the terminal
    // still its controlling terminal and its standard output.
    static std::unique_ptr<PtySession> answering_from(const std::filesystem::path& directory,
                                                      const Environment& env,
                                                      const std::filesystem::path& answers);
    enum class Start { program, shell, program_without_controlling_terminal };
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    void type(const std::string& bytes);
    // Answers the key wait: the key wait pauses, then drops every key typed so far, so the key
    // goes once the pause's time has passed since its line showed and the program's thread
    // sleeps in its wait for a key.
    void answer_key_wait(const std::string& key = "x");
    // Reads output until no row shows the text any more, or the time runs out (false): a
    // redraw may reach the terminal in more than one read.
    bool wait_for_text_gone(const std::string& utf8_text,
                            std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Reads output until the predicate holds on the screen (true) or the time runs out (false).
    bool wait_for_text(const std::string& utf8_text,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Reads output until the cursor shows on that column (0-based), as at a question whose
    // editor waits for keys, or the time runs out.
    bool wait_for_cursor_shown_at(int column,
                                  std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Reads output until the program ends; its exit status, or -1.
    int wait_for_exit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The signal that ended the program, once wait_for_exit() saw it end; 0 when none did.
    int exit_signal() const { return exit_signal_; }
    void send_signal(int signal);
    // Until every thread of the program sleeps in a wait, or the time runs out. A signal meant
    // for a question waits for this: ThreadSanitizer's run time can lose a signal that arrives
    // while a thread is still being set up.
    bool wait_until_asleep() const;
    // Until the dialogue's thread sleeps in the system call (its number, as SYS_futex for a wait
    // on the keyboard's changes), or the time runs out. The kernel tells of no moment when a
    // thread begins to sleep: its state is looked at until it does.
    bool wait_until_dialogue_sleeps_in(long call) const;
    // The process group that the terminal gives its keys to (the shell's job in the foreground).
    pid_t foreground_group() const;
    // The terminal's modes as the program left them (a pseudo-terminal's two sides share them).
    termios modes() const;
    // Reads output until the terminal shows the frame cell for cell (glyphs, colours, cursor
    // mark) or the time runs out; the faults of the last comparison when it does not.
    ::testing::AssertionResult wait_until_shows(
        const platform::Frame& frame, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Closes the operator's side of the pseudo-terminal, as a terminal window closed under the
    // program: its reads of the terminal end.
    void hang_up();

    // Row 0-based as UTF-8, trailing blanks removed.
    std::string row(int row) const;
    std::string screen_text() const;  // every row, joined with '\n'
    int cursor_row() const;
    int cursor_column() const;
    // The indexed foreground colour of a cell (libvterm's palette index).
    int foreground(int row, int column) const;
    int background(int row, int column) const;  // likewise
    bool cursor_visible() const { return terminal_->cursor_visible(); }
    // The default colours on a cell written at the cursor now: the pen was left plain.
    bool pen_is_plain() { return terminal_->pen_is_plain(); }
    bool used_alternate_screen() const { return terminal_->used_alternate_screen(); }
    // Every byte the program has written to the terminal so far.
    const std::string& output() const { return output_; }
    pid_t pid() const { return pid_; }

private:
    PtySession(const std::filesystem::path& directory, const Environment& env, int rows,
               int columns, const Arguments& arguments, Start start,
               const std::filesystem::path& answers = {});
    bool pump(std::chrono::milliseconds timeout);
    int master_ = -1;
    int exit_signal_ = 0;
    pid_t pid_ = -1;
    int exit_status_ = -1;
    bool exited_ = false;
    std::unique_ptr<EmulatedTerminal> terminal_;
    std::string output_;
    int rows_;
};

}  // namespace torvelin::testing_support
