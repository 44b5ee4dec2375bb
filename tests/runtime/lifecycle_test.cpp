// The program's frame from the dialogue's first step to the exit status: every way out (the
// program end, a run-time error, the break stop, a host termination, a failure of the host), the
// termination sequence in its order, and the state reset. The run time is built on in-memory
// parts at the platform boundary only, over real files in a temporary directory.
#include "runtime/lifecycle.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/host/memory_standard_handles.hpp"
#include "platform/host/signals.hpp"
#include "platform/ports/port_failure.hpp"
#include "platform/terminal/memory_display.hpp"
#include "runtime/common/run_time_error.hpp"
#include "runtime/input/keyboard_hook.hpp"
#include "runtime/runtime.hpp"
#include "runtime/runtime_parts.hpp"
#include "tests/support/cp437_text.hpp"
#include "tests/support/file_fixture.hpp"
#include "tests/support/scripted_keys.hpp"

namespace torvelin {
namespace {

using runtime::Ending;
using runtime::Runtime;
using testing_support::cp437_bytes;
using testing_support::read_file;
using testing_support::write_file;

// The dialogue's call sites these tests fail at, as the dialogue would name them.
constexpr std::uint16_t at_open = 0x01A9;
constexpr std::uint16_t at_second_open = 0x0230;
constexpr std::uint16_t at_end = 0x058E;

// The report of an error raised at a call, as a redirected standard output receives it.
std::string report_bytes(const char* utf8_text, std::uint16_t offset) {
    char address[10];
    std::snprintf(address, sizeof address, "1C4E:%04X", offset);
    return "\r\n" + cp437_bytes(utf8_text) +
           cp437_bytes(" dans ligne Pas de numéro de ligne dans module TORVELIN à l'adresse ") +
           address + "\r\n";
}

const char* const press_a_key = "Appuyez sur une touche pour retourner au système";

// One run of the program: a run time on an in-memory display, standard handles and keyboard,
// over a real directory tree (drive C, CARTES current; printer 1 is the file LPT1.PRN).
struct ProgramRig {
    testing_support::FileTree tree;
    platform::HostFiles files{tree.settings()};
    platform::MemoryDisplay display;
    platform::MemoryStandardHandles handles;
    platform::SignalFlags signals;
    runtime::KeyboardHook hook;
    testing_support::ScriptedKeys keys;
    Runtime rt;

    explicit ProgramRig(bool input_is_console = true, bool output_is_console = true)
        : handles(input_is_console, output_is_console),
          keys(display, !input_is_console),
          rt({display, handles, signals, hook, keys, files}) {}

    // The key that ends the key wait arrives once the wait has begun (keys typed before are
    // dropped with the type-ahead).
    void answer_the_key_wait() {
        keys.at_wait = [this](std::size_t) {
            if (keys.played()) keys.press(testing_support::byte_key('x'));
        };
    }

    runtime::ProgramOutcome run(const std::function<void(Runtime&)>& dialogue) {
        return runtime::run_program(rt, [&] { dialogue(rt); });
    }

    // A row of the frame as its bytes, trailing blanks removed.
    std::string row(int row) const {
        std::string text;
        for (int column = 0; column < platform::Frame::width; ++column)
            text += static_cast<char>(display.shown().at(row, column).character);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }
    std::string dump_file() const { return read_file(tree.cartes / "CARTE.CAR"); }
};

// The dialogue's dump: opened as file number 1, some tokens printed to it, the channel back to
// the screen; the bytes stay in the file's buffer.
void print_tokens_to_file(Runtime& rt, const char* tokens = "1 0 1 1  ") {
    rt.from(at_open).open_file("CARTE.CAR", 1);
    rt.select_file_for_print(1);
    rt.print_text(tokens, Ending::none);
    rt.end_of_statement();
}

TEST(ProgramEnd, EndsWithoutAnyTextAndTheFilesWritten) {
    struct Case {
        const char* what;
        bool input_is_console;
        bool output_is_console;
        bool call_program_end;
    };
    const Case cases[] = {
        {"program end on the console", true, true, true},
        {"program end, both redirected", false, false, true},
        {"end of the dialogue's code", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRig rig(c.input_is_console, c.output_is_console);
        rig.keys.type_ahead("x");  // a key the program end must not wait for
        platform::Frame before;
        const auto outcome = rig.run([&](Runtime& rt) {
            rt.clear_screen();
            rt.print_text("fichier CARTE.CAR disponible", Ending::line_end);
            print_tokens_to_file(rt);
            before = rig.display.frame();
            if (c.call_program_end) rt.from(at_end).program_end();
        });
        EXPECT_EQ(outcome.exit_status, 0);
        EXPECT_EQ(outcome.host_failure, "");
        EXPECT_EQ(rig.dump_file(), "1 0 1 1  ");
        EXPECT_EQ(rig.handles.output(),
                  c.output_is_console ? "" : "fichier CARTE.CAR disponible\r\n");
        EXPECT_TRUE(rig.keys.waits().empty());
        // The screen keeps the dialogue's last lines; the cursor mark is shown again where the
        // screen's cursor stands.
        const platform::Frame& after = rig.display.shown();
        EXPECT_EQ(after.cells, before.cells);
        EXPECT_TRUE(after.cursor_visible);
        if (c.output_is_console) {
            EXPECT_EQ(after.cursor_row, 1);
        }
        EXPECT_EQ(after.cursor_column, 0);
    }
}

// The example of the error report: a name with its own extension, opened below the typed name.
// The leading line end leaves one empty row; the report is broken at the 80th column; the key
// wait follows after one more empty row; the cursor ends below it, shown again.
TEST(ErrorPath, ReportOnTheConsoleThenTheKeyWaitAfterTheFilesAreClosed) {
    ProgramRig rig;
    rig.answer_the_key_wait();
    std::optional<std::string> file_at_key_wait;
    rig.keys.at_wait = [&, answer = rig.keys.at_wait](std::size_t index) {
        file_at_key_wait = rig.dump_file();
        answer(index);
    };
    const auto outcome = rig.run([&](Runtime& rt) {
        rt.clear_screen();
        print_tokens_to_file(rt);
        rt.print_text("nom du fichier (sans extension) ? A.TXT", Ending::line_end);
        rig.keys.type_ahead("typed before the key wait");
        rt.from(at_open).open_file("A.TXT.CAR", 2);
    });
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_EQ(file_at_key_wait, "1 0 1 1  ");
    EXPECT_TRUE(rig.keys.played());  // the type-ahead dropped, one key read
    EXPECT_EQ(rig.keys.waits().size(), 1u);
    EXPECT_EQ(rig.row(1), "");
    EXPECT_EQ(rig.row(2), cp437_bytes("Nom de fichier incorrect dans ligne Pas de numéro de ligne "
                                      "dans module TORVELIN"));
    EXPECT_EQ(rig.row(3), cp437_bytes("à l'adresse 1C4E:01A9"));
    EXPECT_EQ(rig.row(4), "");
    EXPECT_EQ(rig.row(5), cp437_bytes(press_a_key));
    const platform::Frame& frame = rig.display.shown();
    // The screen's cursor went down one row per line end, not with the console's wrap.
    EXPECT_EQ(frame.cursor_row, 5);
    EXPECT_EQ(frame.cursor_column, 0);
    EXPECT_TRUE(frame.cursor_visible);
    EXPECT_EQ(frame.cursor_shape, platform::CursorShape::underline);
}

// The key wait comes only when neither standard handle is redirected; a redirected standard
// output gets the report's bytes; the exit status is 0 every time.
TEST(ErrorPath, KeyWaitOnlyWhenBothHandlesAreTheConsole) {
    struct Case {
        bool input_is_console;
        bool output_is_console;
        bool key_wait;
    };
    const Case cases[] = {
        {true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "input console " << c.input_is_console
                                        << ", output console " << c.output_is_console);
        ProgramRig rig(c.input_is_console, c.output_is_console);
        if (c.input_is_console) rig.answer_the_key_wait();
        const auto outcome =
            rig.run([](Runtime& rt) { rt.from(at_open).open_file("A.TXT.CAR", 1); });
        EXPECT_EQ(outcome.exit_status, 0);
        EXPECT_EQ(rig.keys.waits().size(), c.key_wait ? 1u : 0u);
        const std::string report = report_bytes("Nom de fichier incorrect", at_open);
        if (c.output_is_console) {
            EXPECT_EQ(rig.handles.output(), "");
            EXPECT_EQ(rig.row(2), cp437_bytes("à l'adresse 1C4E:01A9"));
            EXPECT_EQ(rig.row(4), c.key_wait ? cp437_bytes(press_a_key) : "");
        } else {
            EXPECT_EQ(rig.handles.output(), report);
        }
    }
}

// A failure of the run time's own is reported like an error, with the key wait; a start-up
// failure has no location and no key wait.
TEST(ErrorPath, KeyWaitFollowsEveryReportBelowTheStartUpFailures) {
    struct Case {
        std::uint16_t message_id;
        const char* first_text;
        bool key_wait;
    };
    const Case cases[] = {
        {0x1001, "Erreur non imprimable dans ligne", true},
        {0x9007, "Pile saturée dans ligne", true},
        {0x9400, "Pas de numéro de ligne dans module TORVELIN", true},
        {0x9803, "Erreur dans la zone mémoire allouée au DOS", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first_text);
        ProgramRig rig;
        rig.answer_the_key_wait();
        const auto outcome = rig.run([&](Runtime& rt) {
            rt.from(at_open).call([&] { runtime::raise_failure(c.message_id); });
        });
        EXPECT_EQ(outcome.exit_status, 0);
        EXPECT_EQ(rig.row(1).substr(0, cp437_bytes(c.first_text).size()),
                  cp437_bytes(c.first_text));
        EXPECT_EQ(rig.keys.waits().size(), c.key_wait ? 1u : 0u);
    }
}

// The error ends the statement in progress first: a printer's last byte, held until the end of
// its print statement, goes out before the files are closed.
TEST(ErrorPath, TheStatementInProgressIsEndedBeforeTheReport) {
    ProgramRig rig(true, false);
    const auto outcome = rig.run([](Runtime& rt) {
        rt.open_file("LPT1:", 1);
        rt.select_file_for_print(1);
        rt.print_text("AB", Ending::none);
        // An item of the same statement fails before the statement ends.
        rt.from(at_open).call([] { runtime::raise_error(runtime::Error::illegal_function_call); });
    });
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_EQ(read_file(rig.tree.root / "LPT1.PRN"), "AB");
    EXPECT_EQ(rig.handles.output(), report_bytes("Appel de fonction interdit", at_open));
}

// "*Rupture*" follows the last output on its row, the key wait's line end ends the row; the
// file keeps what was printed.
TEST(BreakStop, RuptureAtTheCursorThenTheKeyWait) {
    const platform::KeyEvent break_key{platform::Key::break_key, 0, false, true, false};
    struct Case {
        const char* what;
        std::function<void(ProgramRig&, Runtime&)> stop;
    };
    const Case cases[] = {
        {"the break key",
         [&](ProgramRig& rig, Runtime& rt) {
             rig.hook.keys_pressed({&break_key, 1});
             rt.statement_hook();
         }},
        {"SIGINT",
         [](ProgramRig& rig, Runtime& rt) {
             rig.signals.break_requested = true;
             rt.statement_hook();
         }},
        {"Ctrl+C reaching the line editor",
         [](ProgramRig& rig, Runtime& rt) {
             static constexpr std::array<std::uint8_t, 4> text_request = {0x02, 0x00, 0x01, 0x03};
             rig.keys.type_ahead("ab\x03");
             runtime::Text answer;
             rt.begin_input("", text_request);
             rt.take_value_as_text(answer);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRig rig;
        rig.answer_the_key_wait();
        const auto outcome = rig.run([&](Runtime& rt) {
            rt.clear_screen();
            print_tokens_to_file(rt);
            rt.print_text("1 0 1 1  ", Ending::none);
            c.stop(rig, rt);
        });
        EXPECT_EQ(outcome.exit_status, 0);
        EXPECT_EQ(rig.dump_file(), "1 0 1 1  ");
        const bool editor = std::string(c.what).starts_with("Ctrl+C");
        EXPECT_EQ(rig.row(0), editor ? "1 0 1 1  ab*Rupture*" : "1 0 1 1  *Rupture*");
        EXPECT_EQ(rig.row(1), cp437_bytes(press_a_key));
        EXPECT_TRUE(rig.keys.played());
        EXPECT_EQ(rig.keys.waits().size(), 1u);
        EXPECT_EQ(rig.display.shown().cursor_row, 2);
    }
}

TEST(BreakStop, TypeAheadIsEmptiedAndTheReportGoesToARedirectedOutput) {
    ProgramRig rig(true, false);
    const auto outcome = rig.run([&](Runtime& rt) {
        rt.print_text("1 0 ", Ending::none);
        rig.keys.type_ahead("keys typed during the reading");
        rig.signals.break_requested = true;
        rt.statement_hook();
    });
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_EQ(rig.handles.output(), "1 0 *Rupture*");
    EXPECT_TRUE(rig.keys.played());
    EXPECT_TRUE(rig.keys.waits().empty());
}

// SIGTERM, SIGHUP or a terminal that is gone: the files are written and closed, nothing is
// written, and nobody is waited for.
TEST(HostTermination, EndsWithoutTextOrKeyWaitAndTheFilesWritten) {
    struct Case {
        const char* what;
        std::function<void(ProgramRig&)> request;
    };
    const Case cases[] = {
        {"a termination signal", [](ProgramRig& rig) { rig.signals.termination_requested = true; }},
        {"the terminal gone", [](ProgramRig& rig) { rig.hook.input_ended(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRig rig;
        rig.answer_the_key_wait();
        const auto outcome = rig.run([&](Runtime& rt) {
            rt.clear_screen();
            print_tokens_to_file(rt);
            rt.print_text("1 0 1 1  ", Ending::none);
            c.request(rig);
            rt.statement_hook();
            ADD_FAILURE() << "the statement hook went on";
        });
        EXPECT_EQ(outcome.exit_status, 0);
        EXPECT_EQ(outcome.host_failure, "");
        EXPECT_EQ(rig.dump_file(), "1 0 1 1  ");
        EXPECT_EQ(rig.row(0), "1 0 1 1");
        EXPECT_EQ(rig.row(1), "");
        EXPECT_TRUE(rig.keys.waits().empty());
        EXPECT_TRUE(rig.display.shown().cursor_visible);
    }
}

// A failure of the host (a port that vanished) or of the program itself is no run-time error:
// no report and no key wait, but the files are written and closed, the screen is restored, and
// the entry gets a message for standard error and the status 2.
TEST(HostFailure, FilesClosedScreenRestoredAndStatusTwo) {
    struct Case {
        const char* what;
        std::function<void()> fail;
        const char* message;
    };
    const Case cases[] = {
        {"a port failure",
         [] { throw platform::PortFailure("/dev/parport0: PPRSTATUS: No such device"); },
         "/dev/parport0: PPRSTATUS: No such device"},
        {"a fault of the program", [] { throw 42; }, "unexpected failure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRig rig;
        rig.answer_the_key_wait();
        const auto outcome = rig.run([&](Runtime& rt) {
            rt.clear_screen();
            print_tokens_to_file(rt);
            rt.print_text("1 0 1 1  ", Ending::none);
            c.fail();
        });
        EXPECT_EQ(outcome.exit_status, 2);
        EXPECT_NE(outcome.host_failure.find(c.message), std::string::npos) << outcome.host_failure;
        EXPECT_EQ(outcome.host_failure.find('\n'), std::string::npos);
        EXPECT_EQ(rig.dump_file(), "1 0 1 1  ");
        EXPECT_EQ(rig.row(1), "");
        EXPECT_TRUE(rig.keys.waits().empty());
        EXPECT_TRUE(rig.display.shown().cursor_visible);
    }
}

// A disk that fills up when close-all writes the last bytes: the failure is reported after the
// first report, naming the same call, and the termination goes on (the other file is closed,
// the exit status is 0). At the program end the same failure is the one report.
TEST(CloseAllFailure, FullDiskGivesASecondReportAndTheTerminationGoesOn) {
    struct Case {
        const char* what;
        std::function<void(Runtime&)> end;
        std::string output;
    };
    const Case cases[] = {
        {"after an error report",
         [](Runtime& rt) { rt.from(at_second_open).open_file("A.TXT.CAR", 3); },
         report_bytes("Nom de fichier incorrect", at_second_open) +
             report_bytes("Disque saturé", at_second_open)},
        {"at the program end", [](Runtime& rt) { rt.from(at_end).program_end(); },
         report_bytes("Disque saturé", at_end)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRig rig(true, false);
        int pipe_ends[2];
        ASSERT_EQ(::pipe(pipe_ends), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child's files may hold 40 bytes: the dump's 100 do not fit.
            testing_support::FileSizeLimit limit(40);
            const auto outcome = rig.run([&](Runtime& rt) {
                print_tokens_to_file(rt, std::string(100, '1').c_str());
                rt.open_file("AUTRE.CAR", 2);
                rt.select_file_for_print(2);
                rt.print_text("autre", Ending::line_end);
                c.end(rt);
            });
            const std::string& output = rig.handles.output();
            (void)!::write(pipe_ends[1], output.data(), output.size());
            _exit(outcome.exit_status);
        }
        ::close(pipe_ends[1]);
        std::string output;
        char buffer[512];
        for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
            output.append(buffer, static_cast<std::size_t>(got));
        ::close(pipe_ends[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(output, c.output);
        EXPECT_EQ(rig.dump_file(), std::string(40, '1'));
        EXPECT_EQ(read_file(rig.tree.cartes / "AUTRE.CAR"), "autre\r\n");
    }
}

// The state reset closes every file with its bytes and frees the numbers; the screen, its
// colour and cursor, and the printer echo stay as they were.
TEST(StateReset, ClosesTheFilesAndLeavesTheScreen) {
    ProgramRig rig;
    const auto outcome = rig.run([&](Runtime& rt) {
        rt.clear_screen();
        const std::array<std::int16_t, 3> green_colour = {2, 1, 2};
        rt.set_colour(green_colour);
        rt.print_text("CARTE NON DETECTEE", Ending::line_end);
        print_tokens_to_file(rt);
        write_file(rig.tree.cartes / "VIDE.CAR", "old content");
        rt.open_file("VIDE.CAR", 2);
        const platform::Frame before = rig.display.frame();
        rt.state_reset();
        EXPECT_EQ(rig.display.frame(), before);
        EXPECT_EQ(rig.dump_file(), "1 0 1 1  ");
        EXPECT_EQ(read_file(rig.tree.cartes / "VIDE.CAR"), "");
        // The numbers are free again, and what the screen prints next continues where it was.
        rt.open_file("DEUX.CAR", 1);
        rt.print_text("suite", Ending::line_end);
        rt.from(at_end).program_end();
    });
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_EQ(rig.row(0), "CARTE NON DETECTEE");
    EXPECT_EQ(rig.row(1), "suite");
    EXPECT_EQ(rig.display.shown().at(1, 0).attribute, 0x02);  // still green
    EXPECT_TRUE(rig.keys.waits().empty());
    EXPECT_TRUE(std::filesystem::exists(rig.tree.cartes / "DEUX.CAR"));
}

}  // namespace
}  // namespace torvelin
