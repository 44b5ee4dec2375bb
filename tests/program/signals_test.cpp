// Signals from outside while the program holds the terminal: each way it ends or pauses gives the
// terminal back as the shell had it, and keeps what was written to the files.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <chrono>
#include <string>

#include "tests/support/program_runs.hpp"

namespace torvelin {
namespace {

using testing_support::Environment;
using testing_support::PtySession;
using testing_support::read_file;
using testing_support::sample_card;
using testing_support::TemporaryDirectory;
using testing_support::with_sample_card;

// The 0-based row of the first line that holds the text, or -1.
int row_holding(const PtySession& terminal, const std::string& text) {
    for (int row = 0; row < 25; ++row) {
        if (terminal.row(row).find(text) != std::string::npos) return row;
    }
    return -1;
}

bool cooked(const termios& modes) {
    return (modes.c_lflag & ECHO) != 0 && (modes.c_lflag & ICANON) != 0 &&
           (modes.c_lflag & ISIG) != 0 && (modes.c_iflag & ICRNL) != 0;
}

// SIGQUIT at the last question, the dump still in the file's buffer: the file is written and
// closed, the terminal given back, and the program ends by SIGQUIT.
TEST(ProgramSignals, QuitEndsLikeTerminationThenByItself) {
    TemporaryDirectory directory;
    PtySession terminal(directory.path(), with_sample_card());
    ASSERT_TRUE(terminal.wait_for_text("): ?"));
    terminal.type("888\r\r\r");
    ASSERT_TRUE(terminal.wait_for_text("tester une autre carte (O/n?"));
    terminal.send_signal(SIGQUIT);
    EXPECT_EQ(terminal.wait_for_exit(), -1);
    EXPECT_EQ(terminal.exit_signal(), SIGQUIT);
    EXPECT_EQ(read_file(directory.path() / "CARTE.CAR"), read_file(sample_card()));
    EXPECT_TRUE(cooked(terminal.modes()));
    EXPECT_TRUE(terminal.cursor_visible());
    EXPECT_EQ(terminal.screen_text().find("Appuyez"), std::string::npos);
}

// Every other signal whose default would end the process ends it as SIGTERM does: the file
// written and closed, the terminal given back, no key awaited, exit status 0.
TEST(ProgramSignals, EverySignalThatWouldEndTheProgramEndsItAsTerminationDoes) {
    for (const int signal_number : {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGPWR,
                                    SIGXCPU, SIGSTKFLT, SIGRTMIN, SIGRTMIN + 7, SIGRTMAX}) {
        SCOPED_TRACE(signal_number);
        TemporaryDirectory directory;
        PtySession terminal(directory.path(), with_sample_card());
        ASSERT_TRUE(terminal.wait_for_text("): ?"));
        terminal.type("888\r\r\r");
        ASSERT_TRUE(terminal.wait_for_text("tester une autre carte (O/n?"));
        ASSERT_TRUE(terminal.wait_until_asleep());
        terminal.send_signal(signal_number);
        EXPECT_EQ(terminal.wait_for_exit(), 0);
        EXPECT_EQ(read_file(directory.path() / "CARTE.CAR"), read_file(sample_card()));
        EXPECT_TRUE(cooked(terminal.modes()));
        EXPECT_TRUE(terminal.cursor_visible());
        EXPECT_EQ(terminal.screen_text().find("Appuyez"), std::string::npos);
    }
}

// A fatal signal leaves no time for the files, but the terminal is the shell's again.
TEST(ProgramSignals, FatalSignalsGiveTheTerminalBackAndKill) {
    for (const int signal_number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP}) {
        SCOPED_TRACE(signal_number);
        TemporaryDirectory directory;
        PtySession terminal(directory.path(), with_sample_card());
        // The editor waits for keys: the signal finds no drawing under way.
        ASSERT_TRUE(terminal.wait_for_cursor_shown_at(54));
        ASSERT_FALSE(cooked(terminal.modes()));
        terminal.send_signal(signal_number);
        terminal.wait_for_exit();
        EXPECT_EQ(terminal.exit_signal(), signal_number);
        EXPECT_TRUE(cooked(terminal.modes()));
        EXPECT_TRUE(terminal.cursor_visible());
        // As at a normal end, the shell's prompt comes right under the question.
        EXPECT_EQ(terminal.cursor_row(), row_holding(terminal, "): ?") + 1);
        EXPECT_EQ(terminal.cursor_column(), 0);
        EXPECT_TRUE(terminal.pen_is_plain());
    }
}

// Stopped from the shell with job control and brought back with fg: the whole screen comes back
// over the shell's lines, and keys are the program's again (Enter accepts, nothing is echoed
// by the terminal).
TEST(ProgramSignals, StopAndContinueUnderAShellRedrawAndTakeTheKeysAgain) {
    TemporaryDirectory directory;
    const auto shell = PtySession::shell(directory.path(), with_sample_card());
    ASSERT_TRUE(shell->wait_for_text("sh>"));
    shell->type(PtySession::program_path() + "\r");
    ASSERT_TRUE(shell->wait_for_text("(888 en général): ?")) << shell->screen_text();
    shell->type("88");
    ASSERT_TRUE(shell->wait_for_text("): ? 88"));
    kill(-shell->foreground_group(), SIGTSTP);
    ASSERT_TRUE(shell->wait_for_text("Stopped")) << shell->screen_text();
    EXPECT_TRUE(shell->cursor_visible());
    // The shell's lines follow the screen's text right below it (after the empty line that bash
    // writes first), and the text stays in sight.
    const int question_row = row_holding(*shell, "): ? 88");
    EXPECT_GT(row_holding(*shell, "Stopped"), question_row) << shell->screen_text();
    EXPECT_LE(row_holding(*shell, "Stopped"), question_row + 2) << shell->screen_text();
    EXPECT_EQ(shell->row(0), "Lecture des données d'une TELECARTE");
    shell->type("fg\r");
    // The editor's cursor after "88" once the screen is drawn anew.
    ASSERT_TRUE(shell->wait_for_cursor_shown_at(56)) << shell->screen_text();
    ASSERT_TRUE(shell->wait_for_text("Lecture des données d'une TELECARTE"))
        << shell->screen_text();
    EXPECT_TRUE(shell->wait_for_text("): ? 88\n"));
    EXPECT_TRUE(shell->wait_for_text_gone("Stopped")) << shell->screen_text();
    EXPECT_EQ(shell->row(0), "Lecture des données d'une TELECARTE");
    shell->type("8\r");
    EXPECT_TRUE(shell->wait_for_text("nom du fichier (sans extension) ?")) << shell->screen_text();
    shell->type("\x03");
    ASSERT_TRUE(shell->wait_for_text("Appuyez sur une touche"));
    shell->answer_key_wait();
    EXPECT_TRUE(shell->wait_for_text("\nsh>")) << shell->screen_text();
    // xterm's Alt setting was saved and set at the start and after fg, and given back at the stop
    // and at the end: once each.
    const std::string& output = shell->output();
    const auto count = [&](const std::string& sequence) {
        std::size_t found = 0;
        for (std::size_t at = output.find(sequence); at != std::string::npos;
             at = output.find(sequence, at + 1))
            ++found;
        return found;
    };
    EXPECT_EQ(count("\x1b[?1036s\x1b[?1036h"), 2u);
    EXPECT_EQ(count("\x1b[?1036r"), 2u);
}

}  // namespace
}  // namespace torvelin
