/*
 * Drives a screen on an in-memory display and compares cells, attributes, cursor, scroll count,
 * redirected output and printer bytes with expected values. Screen positions count from 1 while
 * frame cells count from 0, and column 81 means that a row is full but its wrap is still to come.
 * Frames are often filled with a known character and attribute first, so that cells left alone can
 * be told from cells written. Case tables start each case from fresh objects, since cursor, colour
 * and flags carry over between calls. One device test goes through the whole runtime instead of
 * the screen alone.
 */
#include "runtime/screen/screen.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/host/host_files.hpp"
#include "platform/host/memory_standard_handles.hpp"
#include "platform/host/signals.hpp"
#include "platform/terminal/memory_display.hpp"
#include "runtime/common/run_time_error.hpp"
#include "runtime/input/keyboard_hook.hpp"
#include "runtime/runtime.hpp"
#include "runtime/runtime_parts.hpp"
#include "runtime/screen/output_channel.hpp"
#include "tests/support/file_fixture.hpp"
#include "tests/support/scripted_keys.hpp"

namespace torvelin::runtime {
namespace {

using platform::Cell;
using platform::CursorShape;
using platform::Frame;

// The first printer: what reaches it, and how often it was opened.
struct PrinterLog {
    // Kept apart from the printer object, which the screen owns, so that a test can still read the
    // bytes and see that no printer was opened at all.
    std::string bytes;
    int opens = 0;
};

class LoggingPrinter : public ByteSink {
public:
    explicit LoggingPrinter(PrinterLog& log) : log_(log) {}
    void write_byte(std::uint8_t byte) override { log_.bytes.push_back(static_cast<char>(byte)); }

private:
    PrinterLog& log_;
};

// No file is open: the screen tests print only to the screen.
class NoFiles : public FileLookup {
public:
    // Any selection raises, so the fixture's channel stays on the screen and print_text exercises
    // the screen's own fit rule.
    ChannelTarget& lookup_for_print(std::int16_t) override {
        raise_error(Error::bad_file_name_or_number);
    }
};

std::string row_text(const Frame& frame, int row) {
    std::string text;
    for (int column = 0; column < Frame::width; ++column) {
        text.push_back(static_cast<char>(frame.at(row - 1, column).character));
    }
    return text;
}

// Returns the plain error number, or 0 if nothing was raised: message id 0x1005 gives 5.
// Exceptions of other types pass through and fail the test.
int raised_error(const std::function<void()>& action) {
    try {
        action();
    } catch (const RunTimeError& error) {
        return error.message_id - 0x1000;
    }
    return 0;
}

// A screen on an in-memory display. The frame may be filled before the screen is built, as the
// system leaves it at start-up.
class ScreenFixture {
public:
    explicit ScreenFixture(bool output_is_console = true, char fill = ' ',
                           CursorPosition start = {1, 1})
        : handles(true, output_is_console) {
        // The frame is filled before the screen exists because the screen takes over the cursor it
        // finds there; filling it afterwards would not show the start-up state.
        Frame& frame = display.frame();
        for (Cell& cell : frame.cells) cell = {static_cast<std::uint8_t>(fill), 0x07};
        frame.cursor_row = start.row - 1;
        frame.cursor_column = start.column - 1;
        frame.cursor_shape = CursorShape::block;
        // The callback counts each opening, which lets tests check that the printer is opened late
        // and only once. It captures this, so a fixture must stay where it was built.
        screen = std::make_unique<Screen>(display, handles, [this] {
            ++printer.opens;
            return std::make_unique<LoggingPrinter>(printer);
        });
        channel = std::make_unique<OutputChannel>(*screen, files);
    }

    const Frame& frame() const { return display.shown(); }
    // Feeds single bytes to the screen, past the channel, so no fit rule comes into play and each
    // byte acts or shows by itself.
    void write(const std::string& bytes) {
        for (const char c : bytes) screen->write_byte(static_cast<std::uint8_t>(c));
    }
    void set_foreground(std::int16_t colour) {
        // The first word counts the words that follow; then a 1 says that a value is given, and
        // the colour is that value.
        const std::int16_t arguments[] = {2, 1, colour};
        screen->set_colour(arguments);
    }
    // The attribute that output now takes, as a clear shows it in every cell.
    std::uint8_t attribute_in_use() {
        // This blanks the window and homes the cursor, so call it after the checks on cells and
        // cursor.
        screen->clear_screen(-1);
        return frame().cells[0].attribute;
    }

    // The screen and the channel refer to the members above them, so those must be declared first
    // and are destroyed last.
    platform::MemoryDisplay display;
    platform::MemoryStandardHandles handles;
    PrinterLog printer;
    NoFiles files;
    std::unique_ptr<Screen> screen;
    std::unique_ptr<OutputChannel> channel;
};

// The alphabet repeats every 26 bytes and a row holds 80, so neighbouring rows start with
// different letters (row 2 with 'c') and a text shifted by a row is noticed.
std::string letters(std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text.push_back(static_cast<char>('a' + i % 26));
    return text;
}

// --- The fit rule and the deferred wrap -------------------------------------------------------

struct PrintItem {
    std::size_t length;
    // Ends the line after the text; an empty text with this set still moves the cursor to the next
    // row.
    bool ends_line;
};

struct FitCase {
    const char* name;
    int start_column;  // on row 1
    std::vector<PrintItem> items;
    CursorPosition first;  // where the first byte of the first non-empty item lands
    CursorPosition cursor;
};

// A text that would pass column 80 starts on a new row unless the cursor is at column 1: 60 + 30 -
// 1 = 89 moves down, 51 + 30 - 1 = 80 stays and leaves the cursor at 81. Longer texts then wrap as
// they go: 300 bytes from row 2 fill three rows with 240 and put 60 on row 5, so the cursor ends
// at column 61.
TEST(ScreenFitRule, PlacesTextsAndLeavesTheCursor) {
    const std::vector<FitCase> cases = {
        {"80 bytes with line end fill one row", 1, {{80, true}}, {1, 1}, {2, 1}},
        {"80 bytes without line end wait at 81", 1, {{80, false}}, {1, 1}, {1, 81}},
        {"line end after 81 moves one row", 1, {{80, false}, {0, true}}, {1, 1}, {2, 1}},
        {"81 bytes put the last on the next row", 1, {{81, false}}, {1, 1}, {2, 2}},
        {"30 bytes at column 60 start a new row", 60, {{30, false}}, {2, 1}, {2, 31}},
        {"30 bytes at column 51 fit exactly", 51, {{30, false}}, {1, 51}, {1, 81}},
        {"empty text at 81 writes no line end", 1, {{80, false}, {0, false}}, {1, 1}, {1, 81}},
        {"empty text mid-row writes no line end", 40, {{0, false}}, {1, 40}, {1, 40}},
        {"300 bytes at column 5 start a new row", 5, {{300, false}}, {2, 1}, {5, 61}},
        {"256 bytes at column 2 start a new row", 2, {{256, false}}, {2, 1}, {5, 17}},
        {"256 bytes at column 1 stay", 1, {{256, false}}, {1, 1}, {4, 17}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenFixture f;
        f.screen->move_cursor({1, c.start_column});
        std::size_t total = 0;
        for (const PrintItem& item : c.items) {
            const std::string text = letters(item.length);
            f.channel->print_text(text, item.ends_line);
            total += item.length;
        }
        EXPECT_EQ(f.screen->cursor(), c.cursor);
        // Only the first item's bytes are on the screen in these cases; walk them from where
        // the first one landed, row by row.
        CursorPosition at = c.first;
        for (std::size_t i = 0; i < total; ++i) {
            // Wraps only when another byte is due, as the screen does, so a text that ends on
            // column 80 does not step to the next row.
            if (at.column > Frame::width) at = {at.row + 1, 1};
            ASSERT_EQ(f.frame().at(at.row - 1, at.column - 1).character, 'a' + i % 26)
                << "byte " << i;
            ++at.column;
        }
        int written = 0;
        // Counting the cells that are not blank catches stray bytes outside the path just walked.
        // The texts hold only letters, so none is missed.
        for (const Cell& cell : f.frame().cells) written += cell.character != ' ';
        EXPECT_EQ(written, static_cast<int>(total));
    }
}

// --- The text window scrolls; row 25 never moves ----------------------------------------------

struct ScrollCase {
    const char* name;
    CursorPosition start;
    std::string bytes;
    CursorPosition cursor;
    // Expected number of scrolls; with 1, each of rows 1 to 23 must show what the row below it
    // held.
    std::uint64_t scrolls;
};

TEST(ScreenScrolling, ScrollsRowsOneToTwentyFourOnly) {
    const std::vector<ScrollCase> cases = {
        {"CR on row 24", {24, 5}, "\r", {24, 1}, 1},
        {"LF on row 24", {24, 5}, "\n", {24, 1}, 1},
        {"CR on row 25 comes back to 24", {25, 5}, "\r", {24, 1}, 1},
        {"glyph in the deferred wrap of row 24", {24, 81}, "z", {24, 2}, 1},
        {"tab in the deferred wrap of row 24", {24, 81}, "\t", {24, 9}, 1},
        {"CR on row 23 does not scroll", {23, 5}, "\r", {24, 1}, 0},
        {"1Ch at the end of row 24 stays", {24, 80}, "\x1c", {24, 80}, 0},
        {"1Fh on row 24 stays", {24, 7}, "\x1f", {24, 7}, 0},
    };
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenFixture f;
        Frame& frame = f.display.frame();
        for (int row = 1; row <= Frame::height; ++row) {
            for (int column = 0; column < Frame::width; ++column) {
                // Each row gets its own character, 'A' on row 1 up to 'Y' on row 25, so that a
                // row's content tells where it came from.
                frame.at(row - 1, column) = {static_cast<std::uint8_t>('@' + row), 0x07};
            }
        }
        // The old cells carry attribute 07h, so a bottom row blanked in the current colour stands
        // out as 0Eh.
        f.set_foreground(14);
        f.screen->move_cursor(c.start);
        f.write(c.bytes);
        EXPECT_EQ(f.screen->cursor(), c.cursor);
        EXPECT_EQ(f.screen->scroll_count(), c.scrolls);
        for (int row = 1; row < 24; ++row) {
            // After one scroll row 1 shows 'B' and row 23 shows 'X'; without a scroll each row
            // keeps its own letter.
            EXPECT_EQ(frame.at(row - 1, 10).character, '@' + row + static_cast<int>(c.scrolls))
                << "row " << row;
        }
        if (c.scrolls == 1) {
            // Column 71 lies beyond what the glyph and tab cases write on row 24, so only the
            // scroll can have blanked it.
            EXPECT_EQ(frame.at(23, 70), (Cell{' ', 0x0E})) << "new bottom row blank in 0Eh";
        }
        // Row 25 lies outside the scrolling window, so both its characters and its attribute must
        // survive, even if the cursor started there.
        EXPECT_EQ(row_text(frame, 25), std::string(80, 'Y'));
        EXPECT_EQ(frame.at(24, 0).attribute, 0x07);
    }
}

TEST(ScreenScrolling, CursorLeftOnTheFunctionKeyLineIsLiftedAtTheFirstOperation) {
    ScreenFixture f(true, 'q', {25, 10});
    // Building the screen only reads the position; the cursor stays on row 25 until something is
    // written.
    EXPECT_EQ(f.screen->cursor(), (CursorPosition{25, 10}));
    f.write("A");
    // The first write scrolls the window once and moves the cursor up to row 24 in the same
    // column, so 'A' lands at column 10 and the cursor at 11.
    EXPECT_EQ(f.screen->cursor(), (CursorPosition{24, 11}));
    EXPECT_EQ(f.screen->scroll_count(), 1u);
    EXPECT_EQ(f.frame().at(23, 9).character, 'A');
    EXPECT_EQ(f.frame().at(23, 0).character, ' ');
    EXPECT_EQ(row_text(f.frame(), 25), std::string(80, 'q'));
}

// --- Every byte of the character output --------------------------------------------------------

struct Written {
    int row;
    // Both columns count from 1 and are included, so {3, 1, 8, ' '} stands for the eight blanks of
    // a tab from column 1.
    int first_column;
    int last_column;
    std::uint8_t character;
};

struct ByteCase {
    const char* name;
    CursorPosition start;
    std::string bytes;
    CursorPosition cursor;
    // Lists each cell the bytes may change; bytes that only move the cursor or ring have an empty
    // list.
    std::vector<Written> written;
};

// Tab stops lie eight columns apart, and a tab writes blanks up to the next one: from 9 it fills 9
// to 16, from 80 only column 80. At column 81 a glyph or a tab first carries out the waiting wrap,
// whereas CR moves just one row, as it replaces the wrap instead of adding to it.
TEST(ScreenCharacterOutput, ActsOrShowsEachByte) {
    using B = ByteCase;
    const std::vector<ByteCase> cases = {
        B{"08h shows its glyph and advances", {3, 10}, "\x08", {3, 11}, {{3, 10, 10, 0x08}}},
        B{"1Bh shows its glyph", {3, 10}, "\x1b", {3, 11}, {{3, 10, 10, 0x1B}}},
        B{"00h shows as a cell", {3, 10}, std::string(1, '\0'), {3, 11}, {{3, 10, 10, 0x00}}},
        B{"01h and 0Eh show", {3, 10}, "\x01\x0e", {3, 12}, {{3, 10, 10, 0x01}, {3, 11, 11, 0x0E}}},
        B{"7Fh and FFh show", {3, 10}, "\x7f\xff", {3, 12}, {{3, 10, 10, 0x7F}, {3, 11, 11, 0xFF}}},
        B{"glyph at 80 waits", {3, 80}, "x", {3, 81}, {{3, 80, 80, 'x'}}},
        B{"glyph at 81 wraps", {3, 81}, "x", {4, 2}, {{4, 1, 1, 'x'}}},
        B{"07h rings and stays", {3, 10}, "\x07", {3, 10}, {}},
        B{"tab at 1", {3, 1}, "\t", {3, 9}, {{3, 1, 8, ' '}}},
        B{"tab at 8", {3, 8}, "\t", {3, 9}, {{3, 8, 8, ' '}}},
        B{"tab at 9", {3, 9}, "\t", {3, 17}, {{3, 9, 16, ' '}}},
        B{"tab at 80", {3, 80}, "\t", {3, 81}, {{3, 80, 80, ' '}}},
        B{"tab at 81", {3, 81}, "\t", {4, 9}, {{4, 1, 8, ' '}}},
        B{"0Ah", {3, 10}, "\n", {4, 1}, {}},
        B{"0Dh", {3, 10}, "\r", {4, 1}, {}},
        B{"0Dh at 81 moves one row", {3, 81}, "\r", {4, 1}, {}},
        B{"0Bh homes", {7, 10}, "\x0b", {1, 1}, {}},
        B{"1Ch right", {3, 10}, "\x1c", {3, 11}, {}},
        B{"1Ch from 80", {3, 80}, "\x1c", {4, 1}, {}},
        B{"1Ch from 81", {3, 81}, "\x1c", {4, 1}, {}},
        B{"1Dh left", {3, 10}, "\x1d", {3, 9}, {}},
        B{"1Dh from 1", {3, 1}, "\x1d", {2, 80}, {}},
        B{"1Dh from 1 on row 1", {1, 1}, "\x1d", {1, 1}, {}},
        B{"1Dh from 81", {3, 81}, "\x1d", {3, 80}, {}},
        B{"1Eh up", {3, 10}, "\x1e", {2, 10}, {}},
        B{"1Eh on row 1", {1, 10}, "\x1e", {1, 10}, {}},
        B{"1Fh down", {3, 10}, "\x1f", {4, 10}, {}},
    };
    for (const ByteCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenFixture f(true, '.');
        f.set_foreground(14);  // written cells are the ones with attribute 0Eh
        f.screen->move_cursor(c.start);
        f.write(c.bytes);
        EXPECT_EQ(f.screen->cursor(), c.cursor);
        EXPECT_EQ(f.display.bells(), c.bytes == "\x07" ? 1 : 0);
        // Copied only to get a frame of the right kind; its cells are refilled at once with the
        // starting state, and only the cells are compared.
        Frame expected = f.frame();
        for (Cell& cell : expected.cells) cell = {'.', 0x07};
        for (const Written& w : c.written) {
            for (int column = w.first_column; column <= w.last_column; ++column) {
                expected.at(w.row - 1, column - 1) = {w.character, 0x0E};
            }
        }
        // Comparing the whole frame also finds cells that were changed without being listed,
        // attributes included.
        EXPECT_TRUE(f.frame().cells == expected.cells);
    }
}

TEST(ScreenCharacterOutput, OnePassTextGivesTheSameScreenAsByteByByte) {
    const std::string text = "Lecture de la carte \x82\x8a\x85";
    ScreenFixture one_pass;
    ScreenFixture byte_by_byte;
    byte_by_byte.screen->toggle_printer_echo();  // forces the byte path
    for (ScreenFixture* f : {&one_pass, &byte_by_byte}) {
        f->set_foreground(2);
        // The text has 23 bytes and starts at column 58, so its last byte lands on column 80. Both
        // paths must then leave the wrap waiting at 81.
        f->screen->move_cursor({4, 80 - static_cast<int>(text.size()) + 1});
        f->screen->write_text(text);
        EXPECT_EQ(f->screen->cursor(), (CursorPosition{4, 81}));
    }
    EXPECT_TRUE(one_pass.frame().cells == byte_by_byte.frame().cells);
    EXPECT_EQ(one_pass.frame().at(3, 79), (Cell{0x85, 0x02}));
}

TEST(ScreenCharacterOutput, ControlBytesInsideATextAct) {
    ScreenFixture f;
    // CR moves to row 2, the tab after "cd" fills columns 3 to 8 with blanks, and X lands on
    // column 9, which leaves the cursor at 10.
    f.screen->write_text("ab\rcd\tX");
    EXPECT_EQ(row_text(f.frame(), 1).substr(0, 3), "ab ");
    EXPECT_EQ(row_text(f.frame(), 2).substr(0, 9), "cd      X");
    EXPECT_EQ(f.screen->cursor(), (CursorPosition{2, 10}));
}

TEST(ScreenCharacterOutput, EditorEchoShowsEveryByteOnTheDisplayOnly) {
    ScreenFixture f(false);  // standard output redirected: the echo still goes to the display
    f.screen->move_cursor({24, 81});
    // The waiting wrap on row 24 is carried out first and scrolls once; then 0Dh shows as a glyph
    // at column 1 instead of ending the line.
    f.screen->echo_glyph(0x0D);
    // Shown as a cell too, so the bell must not ring.
    f.screen->echo_glyph(0x07);
    EXPECT_EQ(f.frame().at(23, 0).character, 0x0D);
    EXPECT_EQ(f.frame().at(23, 1).character, 0x07);
    EXPECT_EQ(f.screen->cursor(), (CursorPosition{24, 3}));
    EXPECT_EQ(f.screen->scroll_count(), 1u);
    // Ends the line on the display alone: on row 24 this scrolls a second time, and standard
    // output still receives nothing.
    f.screen->display_line_end();
    EXPECT_EQ(f.screen->cursor(), (CursorPosition{24, 1}));
    EXPECT_EQ(f.screen->scroll_count(), 2u);
    EXPECT_EQ(f.handles.output(), "");
    EXPECT_EQ(f.display.bells(), 0);
}

// --- Clear screen and the function-key line ---------------------------------------------------

const std::string function_key_line =
    "1       2       3       4       5       6       7       8       9       10      ";

struct ClearCase {
    const char* name;
    std::int16_t mode;  // 12 stands for the byte 0Ch
    // Blanking the window also homes the cursor; if this is false, both the cells and the cursor
    // stay.
    bool blanks_window;
    bool redraws_row_25;
};

// The argument -1 stands for none given. It, 0 and the byte 0Ch blank the window and redraw row
// 25, 2 blanks the window alone, and 1 touches neither. Each runs with the key flag off and on,
// since the flag decides what a redraw puts on row 25.
TEST(ScreenClear, ModesBlankAndRedraw) {
    const std::vector<ClearCase> cases = {
        {"no argument", -1, true, true}, {"mode 0", 0, true, true},    {"mode 2", 2, true, false},
        {"mode 1", 1, false, false},     {"byte 0Ch", 12, true, true},
    };
    for (const bool flag : {false, true}) {
        for (const ClearCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (flag ? ", keys shown" : ", keys off"));
            ScreenFixture f(true, '.');
            // Only sets the flag; row 25 keeps its dots until a clear that redraws it.
            if (flag) f.screen->toggle_function_key_line();
            f.set_foreground(14);
            f.screen->move_cursor({9, 30});
            if (c.mode == 12) {
                f.write("\x0c");
            } else {
                f.screen->clear_screen(c.mode);
            }
            const Cell window_cell = c.blanks_window ? Cell{' ', 0x0E} : Cell{'.', 0x07};
            for (int row = 0; row < 24; ++row) {
                for (int column = 0; column < 80; ++column) {
                    ASSERT_EQ(f.frame().at(row, column), window_cell) << row << "," << column;
                }
            }
            // A redraw with the flag off writes blanks, which differ from the dots of a row left
            // alone.
            const std::string row_25 = c.redraws_row_25
                                           ? (flag ? function_key_line : std::string(80, ' '))
                                           : std::string(80, '.');
            EXPECT_EQ(row_text(f.frame(), 25), row_25);
            EXPECT_EQ(f.frame().at(24, 0).attribute, c.redraws_row_25 ? 0x0E : 0x07);
            EXPECT_EQ(f.screen->cursor(),
                      (c.blanks_window ? CursorPosition{1, 1} : CursorPosition{9, 30}));
        }
    }
}

TEST(ScreenClear, OtherModesRaiseErrorFiveAndTouchNothing) {
    for (const int mode : {-2, 3, 4, 255, -32768, 32767}) {
        SCOPED_TRACE(mode);
        // The cursor starts on row 25, where a screen operation that goes ahead would lift it and
        // scroll. The unchanged frame shows that the mode is checked before that.
        ScreenFixture f(true, '.', {25, 7});
        const Frame before = f.frame();
        EXPECT_EQ(raised_error([&] { f.screen->clear_screen(static_cast<std::int16_t>(mode)); }),
                  5);
        EXPECT_TRUE(f.frame() == before);
        EXPECT_EQ(f.screen->cursor(), (CursorPosition{25, 7}));
    }
}

TEST(ScreenClear, FunctionKeyFlagTakesEffectAtTheNextClear) {
    ScreenFixture f;
    f.screen->clear_screen(-1);
    // Row 25 stays blank after the toggle and gets its labels from the next clear. Turning the
    // flag off works the same way: ordinary text output does not remove the labels.
    f.screen->toggle_function_key_line();
    EXPECT_TRUE(f.screen->function_key_line_shown());
    EXPECT_EQ(row_text(f.frame(), 25), std::string(80, ' '));
    f.screen->clear_screen(-1);
    EXPECT_EQ(row_text(f.frame(), 25), function_key_line);
    f.screen->toggle_function_key_line();
    f.screen->write_text("texte");
    EXPECT_EQ(row_text(f.frame(), 25), function_key_line);
    f.screen->clear_screen(-1);
    EXPECT_EQ(row_text(f.frame(), 25), std::string(80, ' '));
}

// --- Set colour and the attribute -------------------------------------------------------------

struct ColourCase {
    // The first word counts the rest. Each argument after it is either a 0, for one left out, or a
    // 1 followed by its value, in the order foreground, background and a third one: {3, 0, 1, 4}
    // leaves the foreground alone and sets background 4.
    std::vector<std::int16_t> arguments;
    std::optional<int> attribute;  // nothing: error 5
};

// Foreground 31 splits into 15 for the low bits and 16, which becomes bit 7: 8Fh. The background
// keeps three bits, so 9 counts as 1 and gives 1Fh with foreground 15. The third argument does not
// enter the attribute but is still checked: 6 keeps 0Eh, 16 raises error 5. Lists that leave out
// every argument, hold four of them, or do not match their count raise it too.
TEST(ScreenSetColour, ComputesTheAttributeOrRaisesErrorFive) {
    // Each case starts from foreground 14 on black (0Eh).
    const std::vector<ColourCase> cases = {
        {{2, 1, 7}, 0x07},
        {{2, 1, 31}, 0x8F},
        {{2, 1, 16}, 0x80},
        {{2, 1, 0}, 0x00},
        {{3, 0, 1, 4}, 0x4E},
        {{4, 1, 15, 1, 9}, 0x1F},
        {{6, 1, 2, 1, 3, 1, 15}, 0x32},
        {{4, 0, 0, 1, 6}, 0x0E},
        {{3, 1, 2, 0}, 0x02},
        {{2, 1, 32}, {}},
        {{2, 1, -1}, {}},
        {{2, 1, 256}, {}},
        {{2, 1, 1000}, {}},
        {{3, 0, 1, 16}, {}},
        {{4, 0, 0, 1, 16}, {}},
        {{4, 1, 40, 1, 20}, {}},
        {{0}, {}},
        {{3, 0, 0, 0}, {}},
        {{6, 0, 0, 1, 1, 1, 2}, {}},
        {{1, 1}, {}},
        {{}, {}},
        {{5, 1, 1}, {}},
    };
    for (const ColourCase& c : cases) {
        std::string trace;
        for (const auto word : c.arguments) trace += std::to_string(word) + " ";
        SCOPED_TRACE(trace);
        ScreenFixture f;
        f.set_foreground(14);
        const int error = raised_error([&] { f.screen->set_colour(c.arguments); });
        if (!c.attribute) {
            EXPECT_EQ(error, 5);
            // Reading the attribute clears the screen but does not change the colours, so the next
            // step still starts from the same state.
            EXPECT_EQ(f.attribute_in_use(), 0x0E);
            // Nothing of the bad list was kept: a later background alone still finds 14.
            const std::int16_t background_only[] = {3, 0, 1, 1};
            f.screen->set_colour(background_only);
            EXPECT_EQ(f.attribute_in_use(), 0x1E);
        } else {
            EXPECT_EQ(error, 0);
            EXPECT_EQ(f.attribute_in_use(), *c.attribute);
        }
    }
}

// A colour change repaints nothing: after three letters in 07h, the fourth cell and row 25 still
// carry the 0Eh of the earlier clear.
TEST(ScreenSetColour, OnlyLaterWritesUseTheNewAttribute) {
    ScreenFixture f;
    f.set_foreground(14);
    f.screen->clear_screen(-1);
    for (const Cell& cell : f.frame().cells) ASSERT_EQ(cell, (Cell{' ', 0x0E}));
    f.set_foreground(7);
    f.screen->write_text("abc");
    EXPECT_EQ(f.frame().at(0, 2), (Cell{'c', 0x07}));
    EXPECT_EQ(f.frame().at(0, 3), (Cell{' ', 0x0E}));
    EXPECT_EQ(f.frame().at(24, 79), (Cell{' ', 0x0E}));
}

TEST(ScreenSetColour, TitleScreenShowsEachWordInItsColour) {
    ScreenFixture f(true, '.');
    const auto colour = [&](std::int16_t c) { f.set_foreground(c); };
    // Replaces the dots with blanks in the starting colour 07h, which is why the expected frame
    // below is filled with that.
    f.screen->clear_screen(-1);
    colour(14);
    // The literal is split after \x82 because a hex escape takes in every hex digit that follows,
    // and the 'e' would become part of it.
    f.channel->print_text(
        "Lecture des donn\x82"
        "es d'une TELECARTE",
        true);
    colour(7);
    // The title already ended its line, so this empty print skips row 2 and the question starts on
    // row 3.
    f.channel->print_text("", true);
    colour(2);
    f.channel->print_text("Adresse", false);
    colour(7);
    f.channel->print_text(" de base du ", false);
    colour(2);
    f.channel->print_text(
        "port parall\x8a"
        "le",
        false);
    colour(7);
    f.channel->print_text(" (888 en g\x82n\x82ral): ", false);

    struct Run {
        int row;
        std::string text;
        std::uint8_t attribute;
    };
    const std::vector<Run> runs = {
        {1,
         "Lecture des donn\x82"
         "es d'une TELECARTE",
         0x0E},
        {3, "Adresse", 0x02},
        {3, " de base du ", 0x07},
        {3,
         "port parall\x8a"
         "le",
         0x02},
        {3, " (888 en g\x82n\x82ral): ", 0x07},
    };
    Frame expected = f.frame();
    for (Cell& cell : expected.cells) cell = {' ', 0x07};
    int column = 0;
    int row = 0;
    for (const Run& run : runs) {
        // Runs on the same row continue where the last one stopped; a new row starts again at its
        // first cell.
        if (run.row != row) column = 0;
        row = run.row;
        for (const char c : run.text) {
            expected.at(row - 1, column++) = {static_cast<std::uint8_t>(c), run.attribute};
        }
    }
    // Blanks inside a run count as well: the spaces around "de base du" must carry the colour of
    // their own run.
    EXPECT_TRUE(f.frame().cells == expected.cells);
    EXPECT_EQ(f.screen->cursor(), (CursorPosition{3, column + 1}));
}

// --- Standard output not the console ----------------------------------------------------------

struct RedirectedCase {
    const char* name;
    std::string bytes;
    std::string output;
    // The column counted for standard output, starting at 1 and apart from the display's cursor.
    int column;
};

// CR and LF each go out as CR LF and set the column back to 1. A zero byte is not sent but still
// counts, so "a", 00h, "b" ends at column 4. The seven acting bytes pass unchanged and move the
// column by four only. There is no wrap: 85 bytes leave the column at 86.
TEST(ScreenRedirected, BytesGoToStandardOutputWithItsRules) {
    const std::vector<RedirectedCase> cases = {
        {"text then CR", "AB\r", "AB\r\n", 1},
        {"LF alone", "x\n", "x\r\n", 1},
        {"00h dropped but counted", std::string("a\0b", 3), "ab", 4},
        {"acting bytes unchanged", "\a\v\f\x1c\x1d\x1e\x1f", "\a\v\f\x1c\x1d\x1e\x1f", 1 + 4},
        {"tab from 1", "\t", "\t", 9},
        {"tab from 4", "abc\t", "abc\t", 9},
        {"tab from 9", "abcdefgh\t", "abcdefgh\t", 17},
        {"no wrap at the right edge", std::string(85, 'w'), std::string(85, 'w'), 86},
        {"glyph bytes unchanged", "\x08\x1b\x82", "\x08\x1b\x82", 4},
    };
    for (const RedirectedCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenFixture f(false, '.');
        // Gives the display a cursor of its own, so that a redirected byte moving it, or a column
        // taken from it, would show.
        f.screen->move_cursor({5, 6});
        const Frame before = f.frame();
        f.write(c.bytes);
        EXPECT_EQ(f.handles.output(), c.output);
        // As many writes as bytes: each byte reaches the handle in a write of its own, the CR and
        // LF of a line end included.
        EXPECT_EQ(f.handles.output_writes(), static_cast<int>(c.output.size()));
        EXPECT_EQ(f.screen->column(), c.column);
        EXPECT_TRUE(f.frame().cells == before.cells);
        EXPECT_EQ(f.screen->cursor(), (CursorPosition{5, 6}));
        EXPECT_EQ(f.display.bells(), 0);
    }
}

// After 70 bytes the column is 71, and 71 + 11 - 1 = 81 passes 80, so a line end comes first. The
// 85 bytes after "c" move to a new line but are not broken there, and at column 86 even a single
// "e" needs a new line.
TEST(ScreenRedirected, FitRuleUsesTheRedirectedColumn) {
    ScreenFixture f(false);
    f.channel->print_text(std::string(70, 'a'), false);
    f.channel->print_text(std::string(11, 'b'), true);
    f.channel->print_text(std::string(10, 'c'), false);
    f.channel->print_text(std::string(85, 'd'), false);  // from column 1 on to column 86
    f.channel->print_text("e", false);
    EXPECT_EQ(f.handles.output(), std::string(70, 'a') + "\r\n" + std::string(11, 'b') + "\r\n" +
                                      std::string(10, 'c') + "\r\n" + std::string(85, 'd') +
                                      "\r\ne");
}

// Clearing blanks the window in the new colour although output goes elsewhere, and sends nothing
// there. Row 25 keeps its dots even with the key flag on, unlike on a console.
TEST(ScreenRedirected, ClearAndColourStillActOnTheDisplay) {
    ScreenFixture f(false, '.');
    f.screen->toggle_function_key_line();
    f.set_foreground(14);
    f.screen->clear_screen(-1);
    EXPECT_EQ(f.frame().at(0, 0), (Cell{' ', 0x0E}));
    EXPECT_EQ(f.frame().at(23, 79), (Cell{' ', 0x0E}));
    EXPECT_EQ(row_text(f.frame(), 25), std::string(80, '.'));
    EXPECT_EQ(f.handles.output(), "");
}

// These calls reach the display even when output is redirected, and control bytes still act there:
// the tab blanks columns 3 to 8, 0Dh moves to row 2, and 07h rings. The redirected column stays at
// 1, since the two are counted apart.
TEST(ScreenRedirected, TheScreenDeviceStillWritesOnTheDisplay) {
    ScreenFixture f(false, '.');
    f.screen->write_text_on_display("ab\tc");
    f.screen->write_byte_on_display(0x0D);
    f.screen->write_text_on_display("fits");
    f.screen->write_byte_on_display(0x07);
    EXPECT_EQ(row_text(f.frame(), 1).substr(0, 10), "ab      c.");
    EXPECT_EQ(row_text(f.frame(), 2).substr(0, 5), "fits.");
    EXPECT_EQ(f.screen->cursor(), (CursorPosition{2, 5}));
    EXPECT_EQ(f.display.bells(), 1);
    EXPECT_EQ(f.handles.output(), "");
    EXPECT_EQ(f.screen->column(), 1);
}

// The dump to SCRN: as the dialogue prints it: each token first to file number 1, which is the
// screen's display side, then to the screen. A standard output sent elsewhere takes only the
// screen's half, and the device's fit rule follows the display's cursor, not the redirected column.
TEST(ScreenDevice, ShowsEachTokenOnTheDisplayWhereverStandardOutputGoes) {
    struct Case {
        const char* name;
        bool output_is_console;
        std::vector<std::string> rows;  // rows 1 and 2 of the display
        std::string output;
    };
    // After 79 bytes the column is 80, and a two-byte token would end at 81, so whichever side
    // holds this line must break before its first token. On the console that is the shared
    // display; when redirected it is standard output, while the display's cursor is still at
    // column 1 and "1 0" stays on row 1.
    const std::string line(79, 'x');
    const std::vector<Case> cases = {
        {"on the console", true, {line, "1 1 0 0"}, ""},
        {"redirected", false, {"1 0", ""}, line + "\r\n1 0 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::FileTree tree;
        platform::HostFiles files{tree.settings()};
        platform::MemoryDisplay display;
        platform::MemoryStandardHandles handles(true, c.output_is_console);
        platform::SignalFlags signals;
        KeyboardHook hook;
        testing_support::ScriptedKeys keys(display);
        Runtime rt({display, handles, signals, hook, keys, files});
        rt.clear_screen();
        rt.open_file("SCRN:.CAR", 1);
        rt.print_text(line, Ending::none);
        for (const char* token : {"1 ", "0 "}) {
            rt.select_file_for_print(1);
            rt.print_text(token, Ending::none);
            // Gives the channel back to the screen; without it the second print of the token would
            // go to the device again.
            rt.end_of_statement();
            rt.print_text(token, Ending::none);
        }
        for (int row = 1; row <= 2; ++row) {
            std::string text = row_text(display.shown(), row);
            // Drops trailing blanks. For a blank row the search returns npos, and npos + 1 is 0,
            // so the whole text goes and matches the empty row expected.
            text.erase(text.find_last_not_of(' ') + 1);
            EXPECT_EQ(text, c.rows[static_cast<std::size_t>(row - 1)]) << "row " << row;
        }
        EXPECT_EQ(handles.output(), c.output);
    }
}

// --- Printer echo -------------------------------------------------------------------------------

TEST(ScreenPrinterEcho, EchoesWhatTheDisplayShows) {
    struct EchoCase {
        const char* name;
        std::string bytes;
        std::string printed;
    };
    // The printer has its own count of 80 per line. A glyph control such as 01h is sent without
    // counting, so 80 letters and 01h stay on one line and the next letter breaks it. A line end
    // restarts the count: otherwise 50 + 60 letters would break after the 30th q.
    const std::vector<EchoCase> cases = {
        {"line end as CR LF", "AB\r", "AB\r\n"},
        {"LF as CR LF", "AB\n", "AB\r\n"},
        {"tab as blanks", "ab\t", "ab      "},
        {"glyph bytes sent", "\x01\x08", "\x01\x08"},
        {"bell and moves not sent", "\a\x0b\x1c\x1d\x1e\x1f", ""},
        {"a printer line breaks after 80", std::string(81, 'p'),
         std::string(80, 'p') + "\r\n" + "p"},
        {"glyph controls do not count", std::string(80, 'p') + "\x01" + "q",
         std::string(80, 'p') + "\x01\r\nq"},
        {"line end restarts the count", std::string(50, 'p') + "\r" + std::string(60, 'q'),
         std::string(50, 'p') + "\r\n" + std::string(60, 'q')},
    };
    for (const EchoCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenFixture f;
        f.screen->toggle_printer_echo();
        f.write(c.bytes);
        EXPECT_EQ(f.printer.bytes, c.printed);
    }
}

TEST(ScreenPrinterEcho, OpensAtTheFirstEchoedByteOnly) {
    ScreenFixture f;
    f.screen->toggle_function_key_line();
    f.screen->toggle_printer_echo();
    f.screen->clear_screen(-1);  // the function-key line is not echoed
    f.screen->echo_glyph('e');   // nor the editor's echo
    // The bell is not sent to the printer, so it must not open it either.
    f.write("\a");
    EXPECT_EQ(f.printer.opens, 0);
    // The first echoed byte opens the printer, and the later ones use the same one, so the count
    // stays at 1 to the end of the test.
    f.channel->print_text("Carte", true);
    f.screen->printer_output('Z');
    f.screen->printer_output(0x0D);
    EXPECT_EQ(f.printer.bytes, "Carte\r\nZ\r\n");
    EXPECT_EQ(f.printer.opens, 1);
    f.screen->toggle_printer_echo();
    f.write("off\r");
    // Direct printer output obeys the same switch, so with the echo off neither "off" nor this
    // byte arrives.
    f.screen->printer_output('Y');
    EXPECT_EQ(f.printer.bytes, "Carte\r\nZ\r\n");
}

// With redirected output the echo switch has no effect: the bytes go to standard output alone, and
// even direct printer output does not open the printer.
TEST(ScreenPrinterEcho, NothingWhileStandardOutputIsRedirected) {
    ScreenFixture f(false);
    f.screen->toggle_printer_echo();
    f.write("AB\r");
    f.screen->printer_output('Z');
    EXPECT_EQ(f.printer.opens, 0);
    EXPECT_EQ(f.handles.output(), "AB\r\n");
}

// --- The cursor mark and the screen state restore ---------------------------------------------

TEST(ScreenCursorMark, HiddenWhilePrintingShownForTheEditor) {
    ScreenFixture f;
    // The mark found at start-up stays visible until the first screen operation hides it.
    EXPECT_TRUE(f.frame().cursor_visible);
    f.screen->clear_screen(-1);
    f.screen->write_text("Nom : ");
    EXPECT_FALSE(f.frame().cursor_visible);
    // Placing the mark also moves it to the output position: six bytes were written, so it stands
    // at column 7, which is index 6 in the frame.
    f.screen->show_cursor_mark(CursorShape::underline);
    EXPECT_TRUE(f.frame().cursor_visible);
    EXPECT_EQ(f.frame().cursor_shape, CursorShape::underline);
    EXPECT_EQ(f.frame().cursor_row, 0);
    EXPECT_EQ(f.frame().cursor_column, 6);
    f.screen->hide_cursor_mark();
    EXPECT_FALSE(f.frame().cursor_visible);
    for (const auto& print : std::vector<std::function<void()>>{
             [&] { f.screen->write_text("x"); }, [&] { f.screen->write_byte('\r'); },
             [&] { f.screen->clear_screen(-1); }}) {
        // Shown again before each kind of output, so that each one is seen to hide the mark by
        // itself.
        f.screen->show_cursor_mark(CursorShape::block);
        print();
        EXPECT_FALSE(f.frame().cursor_visible);
    }
}

TEST(ScreenRestore, GivesBackTheCursorAndBlanksAShownKeyLine) {
    struct RestoreCase {
        const char* name;
        bool draw_keys;  // a clear with the flag on ran
        // Sets the flag without a clear after it, so row 25 was never drawn and restoring must
        // leave it alone.
        bool flag_on_at_end;
        CursorPosition cursor;
    };
    const std::vector<RestoreCase> cases = {
        {"plain", false, false, {7, 12}},
        {"key line shown", true, true, {3, 1}},
        {"flag set but never drawn", false, true, {3, 1}},
        {"deferred wrap shows the mark on the last column", false, false, {10, 81}},
    };
    for (const RestoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenFixture f(true, '.');
        if (c.draw_keys) f.screen->toggle_function_key_line();
        // Mode 2 counts as a screen operation, which the restore needs in order to act, yet leaves
        // the dots on row 25. Dots at the end thus mean that the row was not touched.
        f.screen->clear_screen(2);
        if (c.draw_keys) f.screen->clear_screen(-1);
        if (c.flag_on_at_end && !c.draw_keys) f.screen->toggle_function_key_line();
        f.screen->move_cursor(c.cursor);
        f.screen->restore_state();
        // The flag is off after a restore whether or not the labels had been drawn; only drawn
        // labels are blanked.
        EXPECT_FALSE(f.screen->function_key_line_shown());
        EXPECT_EQ(row_text(f.frame(), 25),
                  c.draw_keys ? std::string(80, ' ') : std::string(80, '.'));
        EXPECT_TRUE(f.frame().cursor_visible);
        EXPECT_EQ(f.frame().cursor_shape, CursorShape::block);
        EXPECT_EQ(f.frame().cursor_row, c.cursor.row - 1);
        // A cursor waiting at column 81 has no cell of its own, so the mark goes on column 80,
        // index 79.
        EXPECT_EQ(f.frame().cursor_column, std::min(c.cursor.column, 80) - 1);
    }
}

TEST(ScreenRestore, DoesNothingWhenNoScreenOperationRan) {
    ScreenFixture f(true, '.', {12, 40});
    // Toggling the flag does not count as a screen operation, so the restore still has nothing to
    // undo.
    f.screen->toggle_function_key_line();
    // Hidden by hand, since a restore that acted would make the mark visible and so change the
    // frame.
    f.display.frame().cursor_visible = false;
    const Frame before = f.frame();
    f.screen->restore_state();
    EXPECT_TRUE(f.frame() == before);
}

}  // namespace
}  // namespace torvelin::runtime
