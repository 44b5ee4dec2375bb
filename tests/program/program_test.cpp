// The built program as its users meet it: scripted dialogues with standard input and output
// redirected, and interactive runs in a pseudo-terminal read back by a terminal emulator. Every
// run reads the sample card on the simulated connector, in a fresh directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/program_runs.hpp"

namespace torvelin {
namespace {

using testing_support::Environment;
using testing_support::PtySession;
using testing_support::read_file;
using testing_support::run_redirected;
using testing_support::sample_card;
using testing_support::TemporaryDirectory;
using testing_support::thread_named;
using testing_support::wait_until_asleep;
using testing_support::with_sample_card;

std::size_t count_lines_starting(const std::string& text, const std::string& start) {
    std::size_t count = 0;
    std::size_t position = 0;
    while (position < text.size()) {
        if (text.compare(position, start.size(), start) == 0) ++count;
        const std::size_t next = text.find('\n', position);
        if (next == std::string::npos) break;
        position = next + 1;
    }
    return count;
}

// The ".CAR" file of one reading holds the card exactly as the sample image stores it.
TEST(ProgramRedirected, OneCardGivesTheDumpFileAndEndsOnN) {
    TemporaryDirectory directory;
    const auto result = run_redirected(directory.path(), with_sample_card(), "888\n\n\nn\n");
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    EXPECT_EQ(result.errors, "");
    const std::string dump = read_file(directory.path() / "CARTE.CAR");
    EXPECT_EQ(dump.size(), 592u);
    EXPECT_EQ(dump, read_file(sample_card()));
    EXPECT_NE(result.output.find("CONTENU DE LA CARTE : \r\n"), std::string::npos);
    EXPECT_NE(result.output.find("fichier CARTE.CAR disponible\r\n"), std::string::npos);
    EXPECT_NE(result.output.find(dump.substr(0, 74)), std::string::npos);
}

// 256 equal bits are no card's: the dialogue ends as usual, and one line at the end says what
// usually causes them.
TEST(ProgramRedirected, AReadingOfEqualBitsIsToldAtTheEnd) {
    for (const char bit : {'0', '1'}) {
        SCOPED_TRACE(bit);
        TemporaryDirectory directory;
        const auto image = directory.path() / "uniform.txt";
        std::ofstream(image) << std::string(256, bit);
        const auto result = run_redirected(
            directory.path(), {{"TORVELIN_PORT", "sim:" + image.string()}}, "888\nessai\n\nn\n");
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_NE(result.output.find("fichier essai.CAR disponible"), std::string::npos);
        EXPECT_EQ(result.errors, std::string("torvelin: essai.CAR: all 256 bits read ") + bit +
                                     ", which no card gives: usually the card gets no supply, "
                                     "the supply or card-present polarity is the other way "
                                     "round, or the card's contacts do not touch\n");
    }
}

TEST(ProgramRedirected, LineEndsOfEveryKindAcceptALine) {
    for (const std::string end : {"\n", "\r", "\r\n"}) {
        SCOPED_TRACE(testing::PrintToString(end));
        TemporaryDirectory directory;
        const auto result = run_redirected(directory.path(), with_sample_card(),
                                           "&H378" + end + "essai" + end + end + "N" + end);
        EXPECT_EQ(result.exit_status, 0) << result.errors;
        EXPECT_EQ(read_file(directory.path() / "ESSAI.CAR").size(), 592u);
        EXPECT_NE(result.output.find("fichier essai.CAR disponible"), std::string::npos);
    }
}

TEST(ProgramRedirected, SecondCardUnderAnotherNameThenTheSameNameAgain) {
    TemporaryDirectory directory;
    const auto result = run_redirected(directory.path(), with_sample_card(),
                                       "888\nun\n\no\ndeux\n\noui\nun\n\nn\n");
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    for (const char* name : {"UN.CAR", "DEUX.CAR"})
        EXPECT_EQ(read_file(directory.path() / name), read_file(sample_card())) << name;
}

TEST(ProgramRedirected, PortLogShowsEveryAccessOfOneReading) {
    TemporaryDirectory directory;
    Environment env = with_sample_card();
    env["TORVELIN_PORT_LOG"] = (directory.path() / "ports.log").string();
    const auto result = run_redirected(directory.path(), env, "888\n\n\nn\n");
    ASSERT_EQ(result.exit_status, 0) << result.errors;
    const std::string log = read_file(directory.path() / "ports.log");
    EXPECT_EQ(count_lines_starting(log, "W 0378 "), 515u);
    EXPECT_EQ(count_lines_starting(log, "R 0379 "), 257u);
    EXPECT_EQ(log.substr(0, 30), "W 0378 00\nR 0379 BF\nW 0378 FA\n");
}

// A report names the failing call by a fixed address; with standard output redirected it goes
// there, and no key wait follows.
TEST(ProgramRedirected, ErrorReportsEndTheProgramWithStatusZero) {
    struct Case {
        const char* what;
        std::string input;
        std::string text;
        const char* offset;
    };
    const Case cases[] = {
        {"a name with its own extension", "888\nA.TXT\n", "Nom de fichier incorrect", "01A9"},
        {"a status register past the port range", "65535\n\n\n", "D\x82passement de capacit\x82",
         "020B"},
        {"the end of the redirected input", "888\n",
         "Entr\x82"
         "e hors des limites du fichier",
         "0159"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryDirectory directory;
        const auto result = run_redirected(directory.path(), with_sample_card(), c.input);
        EXPECT_EQ(result.exit_status, 0) << result.errors;
        const std::regex report("\r\n" + c.text +
                                " dans ligne Pas de num\x82ro de ligne dans module TORVELIN "
                                "\x85 l'adresse [0-9A-F]{4}:" +
                                c.offset + "\r\n$");
        EXPECT_TRUE(std::regex_search(result.output, report)) << result.output;
        EXPECT_EQ(result.output.find("Appuyez"), std::string::npos);
        // The same failing step shows the same address in every run.
        TemporaryDirectory again;
        EXPECT_EQ(run_redirected(again.path(), with_sample_card(), c.input).output, result.output);
    }
}

TEST(ProgramRedirected, NoCardLeavesAnEmptyFileAndReturnsToTheTitle) {
    TemporaryDirectory directory;
    const auto result =
        run_redirected(directory.path(), {{"TORVELIN_PORT", "sim:"}}, "888\nvide\n\n\n");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_NE(result.output.find("CARTE NON DETECTEE\r\npressez ENTREE "), std::string::npos);
    const std::size_t first_title = result.output.find("Lecture des donn");
    ASSERT_NE(first_title, std::string::npos);
    EXPECT_NE(result.output.find("Lecture des donn", first_title + 1), std::string::npos);
    ASSERT_TRUE(std::filesystem::exists(directory.path() / "VIDE.CAR"));
    EXPECT_EQ(std::filesystem::file_size(directory.path() / "VIDE.CAR"), 0u);
}

TEST(ProgramRedirected, UnusablePortSettingsStopBeforeAnyScreen) {
    const char* settings[] = {"sim:/nonexistent/card.car", "nonsense",
                              "ppdev:/nonexistent/parport"};
    for (const char* setting : settings) {
        SCOPED_TRACE(setting);
        TemporaryDirectory directory;
        const auto result = run_redirected(directory.path(), {{"TORVELIN_PORT", setting}}, "888\n");
        EXPECT_EQ(result.exit_status, 2);
        EXPECT_EQ(result.output, "");
        EXPECT_NE(result.errors.find("TORVELIN_PORT"), std::string::npos) << result.errors;
        EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
    }
}

// A setting's value echoed in an error line is shown with its control characters as escapes: it
// cannot set the terminal's title, clear the line or colour what follows.
TEST(ProgramRedirected, SettingsEchoedInErrorLinesAreShownVisibly) {
    struct EchoedSetting {
        const char* variable;
        std::string value;
        std::string shown;
    } const cases[] = {
        {"TORVELIN_PORT", "\x1b]0;owned\x07", "\"\\x1b]0;owned\\a\""},
        {"TORVELIN_PORT", "sim:card\x1b[31m\r.car", "card\\x1b[31m\\r.car"},
        {"TORVELIN_PORT_PACE",
         "1\x9b"
         "2K\xc2\x9b",
         "\"1\\x9b2K\\u009b\""},
        {"TORVELIN_PORT", "ppdev:/dev/\bpar\x7f", "/dev/\\bpar\\x7f"},
    };
    for (const EchoedSetting& c : cases) {
        SCOPED_TRACE(c.shown);
        TemporaryDirectory directory;
        const auto result = run_redirected(directory.path(), {{c.variable, c.value}}, "888\n");
        EXPECT_EQ(result.exit_status, 2);
        EXPECT_EQ(result.errors.rfind(std::string("torvelin: ") + c.variable, 0), 0u)
            << result.errors;
        EXPECT_NE(result.errors.find(c.shown), std::string::npos) << result.errors;
        EXPECT_EQ(result.errors.find_first_of("\x1b\r\b\x7f\x07\x9b"), std::string::npos);
    }
    TemporaryDirectory directory;
    Environment env = with_sample_card();
    env["TERM"] = "\x1b]2;owned\x07";
    PtySession terminal(directory.path(), env);
    EXPECT_EQ(terminal.wait_for_exit(), 2);
    EXPECT_EQ(terminal.output().find("\x1b]2;owned"), std::string::npos);
    EXPECT_NE(terminal.screen_text().find("torvelin: TERM=\\x1b]2;owned\\a: "), std::string::npos)
        << terminal.screen_text();
}

TEST(ProgramInTerminal, ReadsACardWithAnEditedNameAndLeavesTheScreen) {
    TemporaryDirectory directory;
    PtySession terminal(directory.path(), with_sample_card());
    ASSERT_TRUE(terminal.wait_for_text("(888 en général): ?"));
    EXPECT_EQ(terminal.foreground(0, 0), 11);  // the title in yellow
    terminal.type("888\r");
    ASSERT_TRUE(terminal.wait_for_text("nom du fichier (sans extension) ?"));
    // "esxai", then Left, Left, Backspace, Ins, "s": the name becomes "essai".
    terminal.type("esxai\x1b[D\x1b[D\x7f\x1b[2~s\r");
    ASSERT_TRUE(terminal.wait_for_text("pressez ENTREE"));
    terminal.type("\r");
    ASSERT_TRUE(terminal.wait_for_text("tester une autre carte (O/n?"));
    EXPECT_EQ(terminal.row(0), "CONTENU DE LA CARTE :");
    const std::string dump = read_file(sample_card());
    EXPECT_EQ(terminal.row(1) + "  \r\n", dump.substr(0, 74));
    EXPECT_EQ(terminal.row(10), "fichier essai.CAR disponible");
    terminal.type("n\r");
    EXPECT_EQ(terminal.wait_for_exit(), 0);
    EXPECT_EQ(read_file(directory.path() / "ESSAI.CAR"), dump);
    EXPECT_EQ(terminal.row(1) + "  \r\n", dump.substr(0, 74));  // the last screen stays
}

// A slow reader: the first line of the dump is on the terminal while the rest is still being
// read, and the screen at the end is the one a fast read leaves.
TEST(ProgramInTerminal, ASlowReadShowsItsBitsAsTheyCome) {
    TemporaryDirectory directory;
    Environment env = with_sample_card();
    env["TORVELIN_PORT_PACE"] = "1000";  // about a second for the card's 768 accesses
    PtySession terminal(directory.path(), env);
    ASSERT_TRUE(terminal.wait_for_text("(888 en général): ?"));
    terminal.type("888\r\r");
    ASSERT_TRUE(terminal.wait_for_text("pressez ENTREE"));
    terminal.type("\r");
    const std::string dump = read_file(sample_card());
    const std::string first_line = dump.substr(0, 70);
    ASSERT_TRUE(terminal.wait_for_text(first_line));
    EXPECT_EQ(terminal.screen_text().find("disponible"), std::string::npos)
        << terminal.screen_text();
    EXPECT_EQ(terminal.row(8), "");  // the last line, not read yet
    ASSERT_TRUE(terminal.wait_for_text("tester une autre carte (O/n?"));
    for (int line = 0; line < 8; ++line)
        EXPECT_EQ(terminal.row(1 + line) + "  \r\n",
                  dump.substr(std::size_t{74} * static_cast<std::size_t>(line), 74))
            << line;
}

// The editing keys as xterm sends them, at the file-name question of one card after another:
// the row of the question shows the edited line, and the summary names the file after it.
TEST(ProgramInTerminal, EditingKeysOfTheTerminalShapeTheFileName) {
    struct Case {
        const char* keys;
        // Typed one after another, each once the row shows the line left by the one before (a
        // lone Esc is told from the start of a sequence by the time that follows it).
        std::vector<std::string> typed;
        std::vector<std::string> lines;  // the line shown after each of them but the last
        std::string name;                // the line accepted, as the question's row shows it
    };
    const std::string home = "\x1b[H", end = "\x1b[F", ins = "\x1b[2~", del = "\x1b[3~";
    const std::string left = "\x1b[D", ctrl_left = "\x1b[1;5D", ctrl_right = "\x1b[1;5C";
    const std::string ctrl_end = "\x1b[1;5F", backspace = "\x7f";
    const Case cases[] = {
        {"Home, Ins, End", {"ab-cd" + home + ins + "x" + end + "9"}, {}, "xab-cd9"},
        {"Ctrl+Left, Del, Ctrl+Right",
         {"abc_def" + ctrl_left + ctrl_left + del + ctrl_right + "X"},
         {},
         "bc_Xef"},
        {"Ctrl+End, Backspace, Tab",
         {"abcdef" + left + left + left + ctrl_end + backspace + "\t" + backspace + "z"},
         {},
         "ab     z"},
        {"Esc", {"junk", "\x1b", "ok"}, {"junk", ""}, "ok"},
    };
    const std::string question = "nom du fichier (sans extension) ?";
    TemporaryDirectory directory;
    PtySession terminal(directory.path(), with_sample_card());
    ASSERT_TRUE(terminal.wait_for_text("(888 en général): ?"));
    // A number too large: the question is asked again with "? " alone.
    terminal.type("1E39\r");
    EXPECT_TRUE(terminal.wait_for_text(
        "(888 en général): ? 1E39\n\nDépassement de capacité\nRecommencer depuis le début\n?\n"))
        << terminal.screen_text();
    terminal.type("888\r");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ASSERT_TRUE(terminal.wait_for_text(question));
        for (std::size_t i = 0; i < c.typed.size(); ++i) {
            terminal.type(c.typed[i]);
            if (i < c.lines.size()) {
                const int column = static_cast<int>(question.size() + 1 + c.lines[i].size());
                ASSERT_TRUE(terminal.wait_for_cursor_shown_at(column)) << terminal.screen_text();
            }
        }
        terminal.type("\r");
        ASSERT_TRUE(terminal.wait_for_text("pressez ENTREE")) << terminal.screen_text();
        EXPECT_TRUE(terminal.wait_for_text("\n" + question + " " + c.name + "\n"))
            << terminal.screen_text();
        terminal.type("\r");
        EXPECT_TRUE(terminal.wait_for_text("\nfichier " + c.name + ".CAR disponible\n"))
            << terminal.screen_text();
        ASSERT_TRUE(terminal.wait_for_text("tester une autre carte (O/n?"));
        terminal.type("o\r");
    }
    ASSERT_TRUE(terminal.wait_for_text(question));
    terminal.type("\r\rn\r");
    EXPECT_EQ(terminal.wait_for_exit(), 0);
    EXPECT_TRUE(std::filesystem::exists(directory.path() / "XAB-CD9.CAR"));
}

// Break at a question, the cursor on the first typed character: after Ctrl+C the text stays
// whole and the break report follows it; a break from outside writes the report where the cursor
// stands, over the text.
TEST(ProgramInTerminal, BreakAtAQuestionWritesTheReportByWhereTheBreakCameFrom) {
    struct BreakCase {
        const char* name;
        bool by_signal;
        const char* row;
    };
    const BreakCase cases[] = {
        {"Ctrl+C", false, "nom du fichier (sans extension) ? abcdefghijk*Rupture*"},
        {"SIGINT", true, "nom du fichier (sans extension) ? *Rupture*jk"},
    };
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory directory;
        PtySession terminal(directory.path(), with_sample_card());
        ASSERT_TRUE(terminal.wait_for_text("): ?"));
        terminal.type("888\r");
        ASSERT_TRUE(terminal.wait_for_text("nom du fichier (sans extension) ?"));
        terminal.type("abcdefghijk\x1b[H");
        ASSERT_TRUE(terminal.wait_for_text("? abcdefghijk"));
        ASSERT_TRUE(terminal.wait_for_cursor_shown_at(34));
        if (c.by_signal) {
            terminal.send_signal(SIGINT);
        } else {
            terminal.type("\x03");
        }
        EXPECT_TRUE(terminal.wait_for_text(std::string("\n") + c.row + "\nAppuyez sur une touche"))
            << terminal.screen_text();
        EXPECT_FALSE(terminal.cursor_visible()) << "the key wait shows no cursor";
        terminal.answer_key_wait();
        EXPECT_EQ(terminal.wait_for_exit(), 0);
    }
}

TEST(ProgramInTerminal, TerminationSignalEndsWithoutTheKeyWait) {
    for (const int signal_number : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal_number);
        TemporaryDirectory directory;
        PtySession terminal(directory.path(), with_sample_card());
        ASSERT_TRUE(terminal.wait_for_text("): ?"));
        terminal.type("888\r\r");
        ASSERT_TRUE(terminal.wait_for_text("pressez ENTREE")) << terminal.screen_text();
        terminal.send_signal(signal_number);
        EXPECT_EQ(terminal.wait_for_exit(), 0);
        EXPECT_EQ(terminal.screen_text().find("Appuyez"), std::string::npos);
        EXPECT_TRUE(std::filesystem::exists(directory.path() / "CARTE.CAR"));
    }
}

// Under setsid the terminal is on the standard handles only: the screens are drawn there and the
// keys read from it.
TEST(ProgramInTerminal, WithoutAControllingTerminalDrawsOnStandardOutput) {
    TemporaryDirectory directory;
    const auto terminal =
        PtySession::without_controlling_terminal(directory.path(), with_sample_card());
    ASSERT_TRUE(terminal->wait_for_text("Adresse de base du port parallèle (888 en général): ?"))
        << terminal->screen_text();
    EXPECT_EQ(terminal->row(0), "Lecture des données d'une TELECARTE");
    terminal->type("888\r\r\r");
    ASSERT_TRUE(terminal->wait_for_text("tester une autre carte (O/n?")) << terminal->screen_text();
    terminal->type("n\r");
    EXPECT_EQ(terminal->wait_for_exit(), 0);
    EXPECT_EQ(read_file(directory.path() / "CARTE.CAR"), read_file(sample_card()));
}

// A terminal that cannot place its cursor or clear its screen cannot show the dialogue: the
// program refuses at start with one line naming TERM, before it draws or creates anything.
TEST(ProgramInTerminal, TerminalThatCannotShowTheScreenIsRefused) {
    for (const char* term : {"dumb", "", "no-such-terminal"}) {
        SCOPED_TRACE(term);
        TemporaryDirectory directory;
        Environment env = with_sample_card();
        env["TERM"] = term;
        PtySession terminal(directory.path(), env);
        EXPECT_EQ(terminal.wait_for_exit(), 2);
        const std::string shown = terminal.screen_text();
        EXPECT_EQ(shown.rfind("torvelin: TERM", 0), 0u) << shown;
        EXPECT_EQ(count_lines_starting(shown, "torvelin:"), 1u) << shown;
        EXPECT_EQ(shown.find("Lecture"), std::string::npos) << shown;
        EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
    }
}

// xterm as installed sets the eighth bit for Alt: it is asked for Esc-prefixed Alt keys before
// the first screen, its own setting saved, and the setting is given back at the end. Other
// terminals are not sent it.
TEST(ProgramInTerminal, XtermIsAskedForAltKeysAsEscAndGivenItsSettingBack) {
    const std::string save_and_set = "\x1b[?1036s\x1b[?1036h";
    const std::string restore = "\x1b[?1036r";
    for (const char* term : {"xterm-256color", "xterm", "tmux-256color", "linux"}) {
        SCOPED_TRACE(term);
        const bool xterm = std::string(term).rfind("xterm", 0) == 0;
        TemporaryDirectory directory;
        Environment env = with_sample_card();
        env["TERM"] = term;
        PtySession terminal(directory.path(), env);
        ASSERT_TRUE(terminal.wait_for_text("(888 en général): ?"));
        EXPECT_EQ(terminal.output().rfind(save_and_set, 0) == 0, xterm);
        terminal.type("888\r\r\r");
        ASSERT_TRUE(terminal.wait_for_text("tester une autre carte (O/n?"));
        terminal.type("n\r");
        EXPECT_EQ(terminal.wait_for_exit(), 0);
        const std::string& output = terminal.output();
        EXPECT_EQ(output.size() >= restore.size() &&
                      output.compare(output.size() - restore.size(), restore.size(), restore) == 0,
                  xterm);
        EXPECT_EQ(output.find("1036") == std::string::npos, !xterm);
    }
}

// The program in a terminal, its answers read from a FIFO that the test writes and holds open:
// while the test writes nothing, the program waits for the pipe's writer.
struct PipedAnswers {
    TemporaryDirectory directory;
    std::unique_ptr<PtySession> terminal;
    int writer = -1;

    PipedAnswers() = default;
    ~PipedAnswers() {
        if (writer >= 0) ::close(writer);
    }
    PipedAnswers(const PipedAnswers&) = delete;
    PipedAnswers& operator=(const PipedAnswers&) = delete;

    // Under ASSERT_NO_FATAL_FAILURE.
    void start() {
        const std::filesystem::path answers = directory.path() / "answers";
        ASSERT_EQ(::mkfifo(answers.c_str(), 0600), 0);
        terminal = PtySession::answering_from(directory.path(), with_sample_card(), answers);
        writer = ::open(answers.c_str(), O_WRONLY);
        ASSERT_GE(writer, 0);
    }
    void answer(const std::string& lines) const {
        ASSERT_EQ(::write(writer, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    }
};

// Answers from a pipe, the screen on the terminal: the terminal is raw and echoes nothing, its
// keys are dropped, but Alt+P still pauses the dialogue until a key is pressed.
TEST(ProgramInTerminal, WithRedirectedAnswersTheTerminalGivesOnlyTheKeyboardEvents) {
    PipedAnswers piped;
    ASSERT_NO_FATAL_FAILURE(piped.start());
    const auto& terminal = piped.terminal;
    const auto answer = [&piped](const std::string& lines) { piped.answer(lines); };
    ASSERT_TRUE(terminal->wait_for_text("(888 en général): ?"));
    answer("888\n");
    ASSERT_TRUE(terminal->wait_for_text("nom du fichier (sans extension) ?"));
    EXPECT_EQ(terminal->modes().c_lflag & (ECHO | ICANON | ISIG), 0u);
    // The wait for the pipe sleeps in poll; the pause, in a wait for the keyboard's changes.
    terminal->type("zz\x1bp");
    ASSERT_TRUE(terminal->wait_until_dialogue_sleeps_in(SYS_futex)) << "the pause begins";
    answer("\n\n");
    ASSERT_TRUE(terminal->wait_until_dialogue_sleeps_in(SYS_futex));
    int unread = 0;
    ASSERT_EQ(::ioctl(piped.writer, FIONREAD, &unread), 0);
    EXPECT_EQ(unread, 2) << "the pause holds the dialogue, its answers left in the pipe";
    terminal->type("x");
    ASSERT_TRUE(terminal->wait_for_text("tester une autre carte (O/n?")) << terminal->screen_text();
    answer("n\n");
    EXPECT_EQ(terminal->wait_for_exit(), 0);
    EXPECT_EQ(terminal->screen_text().find("zz"), std::string::npos) << terminal->screen_text();
    EXPECT_EQ(read_file(piped.directory.path() / "CARTE.CAR"), read_file(sample_card()));
}

// Ctrl+C on the terminal while the answers' pipe waits for its writer breaks at once, as it does
// at a question answered from the terminal, and the program ends (no key wait with the answers
// redirected) while the writer still holds the pipe open.
TEST(ProgramInTerminal, WithRedirectedAnswersCtrlCBreaksAWaitForThePipesWriter) {
    PipedAnswers piped;
    ASSERT_NO_FATAL_FAILURE(piped.start());
    const auto& terminal = piped.terminal;
    ASSERT_NO_FATAL_FAILURE(piped.answer("888\n"));
    ASSERT_TRUE(terminal->wait_for_text("nom du fichier (sans extension) ?"));
    terminal->type("\x03");
    EXPECT_EQ(terminal->wait_for_exit(), 0);
    const std::string shown = terminal->screen_text();
    EXPECT_NE(shown.find("(sans extension) ? *Rupture*"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Entrée hors"), std::string::npos) << shown;
    EXPECT_FALSE(std::filesystem::exists(piped.directory.path() / "CARTE.CAR"));
}

// A break or a termination from outside while the answers' pipe waits for its writer ends the
// wait at once, whichever thread of the program the signal reaches: the dialogue's, asleep in
// that wait, or the input thread, asleep in its own wait for the terminal. A break writes its
// report at the question (no key wait with the answers redirected); a termination ends the
// program without one.
TEST(ProgramInTerminal, WithRedirectedAnswersASignalToAnyThreadEndsAWaitForThePipesWriter) {
    struct SignalCase {
        const char* name;
        int signal_number;
        bool to_input_thread;
    };
    const SignalCase cases[] = {
        {"SIGINT to the dialogue's thread", SIGINT, false},
        {"SIGINT to the input thread", SIGINT, true},
        {"SIGTERM to the input thread", SIGTERM, true},
        {"SIGHUP to the input thread", SIGHUP, true},
        {"SIGTERM to the dialogue's thread", SIGTERM, false},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.name);
        PipedAnswers piped;
        ASSERT_NO_FATAL_FAILURE(piped.start());
        const auto& terminal = piped.terminal;
        ASSERT_NO_FATAL_FAILURE(piped.answer("888\n"));
        ASSERT_TRUE(terminal->wait_for_text("nom du fichier (sans extension) ?"));
        const pid_t input_thread = thread_named(terminal->pid(), "keyboard");
        ASSERT_GT(input_thread, 0);
        ASSERT_TRUE(wait_until_asleep(terminal->pid(), terminal->pid()));
        ASSERT_TRUE(wait_until_asleep(terminal->pid(), input_thread));
        ASSERT_EQ(::tgkill(terminal->pid(), c.to_input_thread ? input_thread : terminal->pid(),
                           c.signal_number),
                  0);
        EXPECT_EQ(terminal->wait_for_exit(), 0);
        const std::string shown = terminal->screen_text();
        EXPECT_EQ(shown.find("(sans extension) ? *Rupture*") != std::string::npos,
                  c.signal_number == SIGINT)
            << shown;
        EXPECT_EQ(shown.find("Entrée hors"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("Appuyez"), std::string::npos) << shown;
        EXPECT_FALSE(std::filesystem::exists(piped.directory.path() / "CARTE.CAR"));
    }
}

// A locale that is not UTF-8 gets no UTF-8: here one not installed, whose character set is
// ASCII, so each accented glyph is one '?' and the cursor stands where the program counts it.
TEST(ProgramInTerminal, ALocaleThatIsNotUtf8GetsOneByteGlyphs) {
    TemporaryDirectory directory;
    Environment env = with_sample_card();
    env["LANG"] = "fr_FR.ISO-8859-1";
    PtySession terminal(directory.path(), env);
    ASSERT_TRUE(terminal.wait_for_cursor_shown_at(54)) << terminal.screen_text();
    EXPECT_EQ(terminal.row(0), "Lecture des donn?es d'une TELECARTE");
    EXPECT_EQ(terminal.row(2), "Adresse de base du port parall?le (888 en g?n?ral): ?");
    EXPECT_EQ(terminal.output().find('\xC3'), std::string::npos);
}

// A terminal with fewer rows than the screen shows the part that holds the cursor: the top rows
// at the first question, the bottom ones once the break report and the key wait have reached
// row 25.
TEST(ProgramInTerminal, SmallerTerminalShowsThePartThatHoldsTheCursor) {
    for (const int rows : {24, 20}) {
        SCOPED_TRACE(rows);
        TemporaryDirectory directory;
        PtySession terminal(directory.path(), with_sample_card(), rows, 80);
        ASSERT_TRUE(terminal.wait_for_text("(888 en général): ?"));
        EXPECT_EQ(terminal.row(0), "Lecture des données d'une TELECARTE");
        // Eight rejected answers of three rows each scroll the screen; the ninth answer shows
        // once the others have been taken.
        for (int answer = 0; answer < 8; ++answer) terminal.type("x\r");
        terminal.type("y");
        ASSERT_TRUE(terminal.wait_for_text("\n? y")) << terminal.screen_text();
        terminal.type("\x03");
        ASSERT_TRUE(terminal.wait_for_text("Appuyez sur une touche pour retourner au système"))
            << terminal.screen_text();
        EXPECT_EQ(terminal.row(rows - 2), "? y*Rupture*");
        EXPECT_EQ(terminal.row(rows - 1), "Appuyez sur une touche pour retourner au système");
        EXPECT_EQ(terminal.row(rows - 3), "Recommencer depuis le début");
        terminal.answer_key_wait();
        EXPECT_EQ(terminal.wait_for_exit(), 0);
    }
}

}  // namespace
}  // namespace torvelin
