/*
 * Checks what the run time writes when it stops a program: the bytes of the report forms, the rows
 * they take on an 80-column console, the wait for a key and the exit status. Reports wires an
 * ErrorReports to an in-memory display, standard handles and screen cursor; its flag decides
 * whether bytes land in display cells or in captured output. ScriptedKeys replaces the keyboard
 * and shares the fixture's signals, so that key_wait sees a scripted termination request. Where a
 * test runs both, the report comes first, because the prompt's rows depend on where the report
 * left the cursors.
 */
#include "runtime/errors/error_report.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/memory_standard_handles.hpp"
#include "platform/terminal/memory_display.hpp"
#include "runtime/common/run_time_error.hpp"
#include "runtime/errors/message_catalog.hpp"
#include "tests/support/cp437_text.hpp"
#include "tests/support/error_numbers.hpp"
#include "tests/support/screen_cursor.hpp"

namespace torvelin::runtime {
namespace {

using platform::Cell;
using testing_support::cp437_bytes;
using testing_support::ScreenCursor;

// A keyboard that plays a script: the keys already typed ahead when the key wait starts, then what
// each wait() brings. It logs each call with a mark of the output at that moment, so that a test
// sees what had been written when the type-ahead was emptied and when the key was read.
class ScriptedKeys : public KeySource {
public:
    // One wait() uses up one arrival, so an arrival with no keys and no request is a wake-up that
    // brings nothing.
    struct Arrival {
        std::string keys;        // arrive in the type-ahead buffer
        bool terminate = false;  // a host termination request comes instead
    };

    // Keeps a reference to the signals, so their owner must outlive this object. output_mark is
    // called afresh for each log entry; a test passes the measure it needs, such as bytes written
    // or presents, or a constant 0 when the moment does not matter.
    ScriptedKeys(platform::SignalFlags& signals, std::function<std::size_t()> output_mark)
        : signals_(signals), output_mark_(std::move(output_mark)) {}

    bool key_waiting() override { return !buffer.empty(); }
    // The buffer must hold a key, since front() on an empty deque is undefined; the caller has to
    // find a key with key_waiting() first.
    KeyCode read_key() override {
        const char key = buffer.front();
        buffer.pop_front();
        log("read " + std::string(1, key));
        return KeyCode{KeyCode::Kind::byte, static_cast<std::uint8_t>(key)};
    }
    void wait() override {
        log("wait");
        // Keys already in the buffer end the wait at once and leave the script as it is.
        if (!buffer.empty()) return;
        // A key wait that loops once too often fails here; if this simply returned, such a loop
        // would spin for ever.
        if (arrivals.empty()) throw std::logic_error("waited past the end of the script");
        const Arrival arrival = arrivals.front();
        arrivals.pop_front();
        buffer.insert(buffer.end(), arrival.keys.begin(), arrival.keys.end());
        if (arrival.terminate) signals_.termination_requested = true;
    }
    void empty_type_ahead() override {
        log("empty");
        buffer.clear();
    }

    std::deque<char> buffer;
    std::deque<Arrival> arrivals;
    std::vector<std::string> calls;

private:
    // The mark is taken at the moment of the call and gives entries such as "wait @50" when 50
    // bytes have been written.
    void log(const std::string& call) {
        calls.push_back(call + " @" + std::to_string(output_mark_()));
    }
    platform::SignalFlags& signals_;
    std::function<std::size_t()> output_mark_;
};

// Members are initialised in the order of their declaration: display, handles and screen must
// stand before output, and output and signals before reports, because the later ones are built
// from the earlier. Standard input is always a console here.
struct Reports {
    explicit Reports(bool output_is_console) : handles(true, output_is_console) {}

    // Row and column count from 1 and are turned into the frame's indices, which start at 0. The
    // characters come back as raw bytes, so accented text has to be compared with cp437_bytes().
    std::string screen_row(int row, int from, int count) const {
        std::string text;
        for (int column = from; column < from + count; ++column) {
            text += static_cast<char>(display.shown().at(row - 1, column - 1).character);
        }
        return text;
    }

    platform::MemoryDisplay display;
    platform::MemoryStandardHandles handles;
    ScreenCursor screen;
    platform::SignalFlags signals;
    ReportOutput output{display, handles, screen};
    ErrorReports reports{output, signals, std::chrono::milliseconds(0)};
};

// Appears as 1C4E:0123 in the expected texts, segment and offset with four hexadecimal digits
// each.
constexpr ErrorAddress open_call{dialogue_code_segment, 0x0123};

TEST(ErrorReport, EachFormWritesItsExactBytesToARedirectedStandardOutput) {
    struct Case {
        std::string_view name;
        std::function<void(ErrorReports&)> write;
        std::string_view expected;
    };
    // The returned closure holds its own copies of number and address, because it runs in the loop
    // below, after these parameters are gone. This helper turns an error number into its message
    // id first.
    const auto error = [](int number, ErrorAddress address) {
        return [=](ErrorReports& r) {
            r.write_error_report(testing_support::message_id_of_error(number), address);
        };
    };
    // Takes the message id as it stands, for failures that have no error number.
    const auto failure = [](std::uint16_t id, ErrorAddress address) {
        return [=](ErrorReports& r) { r.write_error_report(id, address); };
    };
    // The long form reads as catalogue texts set end to end: the error's text, " dans ", "ligne ",
    // the text of 9400h, "module ", the name and " à l'adresse ". When 9400h is itself the
    // failure, its text opens the line and is not repeated.
    const std::vector<Case> cases = {
        {"a typed name with an extension of its own", error(64, open_call),
         "\r\nNom de fichier incorrect dans ligne Pas de numéro de ligne dans module TORVELIN "
         "à l'adresse 1C4E:0123\r\n"},
        {"full disk, capital hexadecimal digits", error(61, {0xABCD, 0x0F0E}),
         "\r\nDisque saturé dans ligne Pas de numéro de ligne dans module TORVELIN "
         "à l'adresse ABCD:0F0E\r\n"},
        {"an error without a text, leading zeros", error(1, {0x0000, 0x00A0}),
         "\r\nErreur non imprimable dans ligne Pas de numéro de ligne dans module TORVELIN "
         "à l'adresse 0000:00A0\r\n"},
        {"a failure of the run time is reported like an error", failure(0x9007, open_call),
         "\r\nPile saturée dans ligne Pas de numéro de ligne dans module TORVELIN "
         "à l'adresse 1C4E:0123\r\n"},
        {"the missing line number has the shorter form", failure(0x9400, open_call),
         "\r\nPas de numéro de ligne dans module TORVELIN à l'adresse 1C4E:0123\r\n"},
        {"start-up failure: no location", failure(0x9800, open_call),
         "\r\nVersion de DOS 2.10 ou ultérieure requise\r\n"},
        {"the system's memory failures have no location", failure(0x9804, open_call),
         "\r\nPile lointaine altérée\r\n"},
        {"break: no line end before or after", [](ErrorReports& r) { r.write_break_report(); },
         "*Rupture*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, because the handles collect output and the comparison takes
        // in all of it.
        Reports run(false);
        c.write(run.reports);
        EXPECT_EQ(run.handles.output(), cp437_bytes(c.expected));
        // An untouched frame shows that redirected bytes do not reach the display as well.
        EXPECT_EQ(run.display.shown(), platform::Frame{});
    }
}

TEST(ErrorReport, OnTheConsoleTheReportWrapsAtColumn80AndTheKeyWaitFollowsAnEmptyRow) {
    Reports run(true);
    // The file screen's rows, in the dialogue's colours; the operator's name is on row 9.
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            run.display.frame().at(row, column) =
                Cell{' ', static_cast<std::uint8_t>(row < 12 ? 0x02 : 0x07)};
        }
    }
    // The console takes its starting point from the screen's cursor. The report's first line end
    // leads to row 11, which the text up to the space after TORVELIN fills with exactly 80
    // characters; the 21 characters of the address go to row 12, and the last line end leaves the
    // console on row 13.
    run.screen.position = {10, 1};
    run.reports.write_error_report(testing_support::message_id_of_error(64), open_call);

    EXPECT_EQ(run.screen_row(10, 1, 80), std::string(80, ' '));
    EXPECT_EQ(run.screen_row(11, 1, 80),
              cp437_bytes("Nom de fichier incorrect dans ligne Pas de numéro de ligne dans "
                          "module TORVELIN "));
    EXPECT_EQ(run.screen_row(12, 1, 80),
              cp437_bytes("à l'adresse 1C4E:0123") + std::string(80 - 21, ' '));
    // Index 10 is row 11, which holds report text, and index 12 is row 13, the first row given
    // 07h. Writing must leave the attributes as they were.
    for (int column = 0; column < 80; ++column) {
        ASSERT_EQ(run.display.shown().at(10, column).attribute, 0x02) << column;
        ASSERT_EQ(run.display.shown().at(12, column).attribute, 0x07) << column;
    }
    // One row per line end for the screen's cursor, although the console used two for the text.
    EXPECT_EQ(run.screen.position, (CursorPosition{12, 1}));

    // The mark counts presents, because text found in the frame does not tell whether it has been
    // presented yet.
    ScriptedKeys keys(run.signals,
                      [&] { return static_cast<std::size_t>(run.display.presents()); });
    keys.arrivals = {{"k"}};
    run.reports.key_wait(keys);

    // key_wait writes a line end before its prompt, so the console goes from row 13 to row 14 and
    // row 13 stays blank. Another line end follows the key: the console reaches row 15, and the
    // screen's cursor, two line ends on from row 12, reaches row 14.
    EXPECT_EQ(run.screen_row(13, 1, 80), std::string(80, ' '));
    EXPECT_EQ(run.screen_row(14, 1, 49),
              cp437_bytes("Appuyez sur une touche pour retourner au système "));
    EXPECT_EQ(run.screen.position, (CursorPosition{14, 1}));
    EXPECT_EQ(run.display.shown().cursor_row, 14);  // the console's own: row 15
    // The prompt is on the terminal before the wait.
    EXPECT_EQ(keys.calls, (std::vector<std::string>{"empty @1", "wait @1", "read k @1"}));
}

TEST(ErrorReport, BreakReportFollowsTheLastOutputOnItsRow) {
    Reports run(true);
    run.screen.position = {7, 9};  // after the tokens "1 0 1 1 "
    run.reports.write_break_report();
    // The text fills columns 9 to 17 and the tenth cell is still blank. Without a line end the
    // screen's cursor stays at column 9, although the console has moved on.
    EXPECT_EQ(run.screen_row(7, 9, 10), "*Rupture* ");
    EXPECT_EQ(run.screen.position, (CursorPosition{7, 9}));

    ScriptedKeys keys(run.signals, [] { return std::size_t{0}; });
    keys.arrivals = {{"k"}};
    run.reports.key_wait(keys);
    EXPECT_EQ(run.screen_row(8, 1, 7), "Appuyez");
}

TEST(ErrorReport, KeyWaitDropsTheTypeAheadAfterItsTextAndReadsExactlyOneKey) {
    Reports run(false);
    ScriptedKeys keys(run.signals, [&] { return run.handles.output().size(); });
    keys.buffer = {'x', 'y'};        // typed while the report was written
    keys.arrivals = {{""}, {"ab"}};  // a pause key taken by the hook wakes the wait first
    run.reports.key_wait(keys);

    // A line end and 48 characters make 50 bytes, so each call must carry "@50". Emptying, waiting
    // and reading thus all fall after the prompt and before the closing line end, which brings the
    // output to 52 bytes.
    const std::string prompt = cp437_bytes("\r\nAppuyez sur une touche pour retourner au système");
    EXPECT_EQ(run.handles.output(), prompt + "\r\n");
    const std::string at_prompt = " @" + std::to_string(prompt.size());
    EXPECT_EQ(keys.calls, (std::vector<std::string>{"empty" + at_prompt, "wait" + at_prompt,
                                                    "wait" + at_prompt, "read a" + at_prompt}));
    // x and y went with the type-ahead and a was read; b must stay in the buffer.
    EXPECT_EQ(keys.buffer, (std::deque<char>{'b'}));
}

TEST(ErrorReport, KeyWaitEndsWhenTheHostAsksTheProgramToEnd) {
    for (bool requested_before : {false, true}) {
        SCOPED_TRACE(requested_before);
        Reports run(false);
        ScriptedKeys keys(run.signals, [] { return std::size_t{0}; });
        if (requested_before) run.signals.termination_requested = true;
        // With the request made beforehand this arrival must stay in the script, as no wait is
        // entered. Otherwise the single wait takes it and sets the flag; a second wait would
        // throw.
        keys.arrivals = {{"", true}};
        EXPECT_NO_THROW(run.reports.key_wait(keys));
        EXPECT_EQ(run.handles.output().substr(run.handles.output().size() - 2), "\r\n");
        EXPECT_EQ(keys.arrivals.empty(), !requested_before);
        // rfind from position 0 can match only at the start, so a result of 0 would mean that a
        // key was read.
        for (const auto& call : keys.calls) EXPECT_NE(call.rfind("read", 0), 0u) << call;
    }
}

TEST(ErrorReport, KeyWaitAndExitStatusFollowTheReportShown) {
    struct Case {
        std::optional<std::uint16_t> status;
        bool input_is_console;
        bool output_is_console;
        bool key_wait;
        int exit_status;
    };
    // In these cases a key wait needs a report, a console at both ends and an id outside 98xxh and
    // 9Axxh, whose messages have no such wait. The exit status depends on the id alone: 255 for
    // the R6000 family and 0 for the rest, redirected or not.
    const std::vector<Case> cases = {
        {std::nullopt, true, true, false, 0},                             // the program end
        {testing_support::message_id_of_error(64), true, true, true, 0},  // an error report
        {message::break_stop, true, true, true, 0},                       // the break report
        {0x9007, true, true, true, 0},  // a run-time failure with a location
        {0x9400, true, true, true, 0},
        {0x9800, true, true, false, 0},  // start-up failures
        {0x9804, true, true, false, 0},
        {0x9A00, true, true, false, 255},  // the R6000 family
        {0x9A02, true, true, false, 255},
        {testing_support::message_id_of_error(64), false, true, false,
         0},  // standard input redirected
        {testing_support::message_id_of_error(64), true, false, false,
         0},  // standard output redirected
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.status.value_or(0) << " in "
                                        << c.input_is_console << " out " << c.output_is_console);
        const platform::MemoryStandardHandles handles(c.input_is_console, c.output_is_console);
        EXPECT_EQ(key_wait_due(c.status, handles), c.key_wait);
        EXPECT_EQ(exit_status_after(c.status), c.exit_status);
    }
}

}  // namespace
}  // namespace torvelin::runtime
