/*
 * Checks how single bytes of a report reach a console or a redirected standard output. Two cursors
 * are involved: the console's own, which follows each character, wrap and scroll, and the screen
 * service's, which moves only at line ends. The console starts from the screen's cursor, goes on
 * from its own while the screen stays put, and starts afresh once the screen has moved. The tests
 * therefore set screen.position first, write, and then compare the cells and both cursors.
 */
#include "runtime/errors/report_output.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/host/memory_standard_handles.hpp"
#include "platform/terminal/memory_display.hpp"
#include "tests/support/screen_cursor.hpp"

namespace torvelin::runtime {
namespace {

using platform::Cell;
using platform::Frame;
using testing_support::ScreenCursor;

// The output is built from display, handles and screen, so it has to be declared after them.
struct Console {
    explicit Console(bool output_is_console = true) : handles(true, output_is_console) {}

    void write(std::string_view bytes) {
        // The cast keeps codes from 80h upwards as positive byte values where char is signed.
        for (char c : bytes) output.write_byte(static_cast<std::uint8_t>(c));
    }
    // Row and column counted from 1, as the screen counts them.
    const Cell& cell(int row, int column) const { return display.shown().at(row - 1, column - 1); }
    std::string row_text(int row, int from, int count) const {
        std::string text;
        for (int column = from; column < from + count; ++column) {
            text += static_cast<char>(cell(row, column).character);
        }
        return text;
    }
    // Turned from the display's indices, which start at 0, into the numbering that screen.position
    // uses, so the two can be compared.
    CursorPosition console_cursor() const {
        return {display.shown().cursor_row + 1, display.shown().cursor_column + 1};
    }
    // Every row in its own attribute and its own letter, so that moved rows can be told apart.
    void fill_rows() {
        // Screen row 3 gets 'C' with attribute 12h and row 25 gets 'Y' with 28h; the tests below
        // use these values directly.
        for (int row = 0; row < Frame::height; ++row) {
            for (int column = 0; column < Frame::width; ++column) {
                display.frame().at(row, column) = Cell{static_cast<std::uint8_t>('A' + row),
                                                       static_cast<std::uint8_t>(0x10 + row)};
            }
        }
    }

    platform::MemoryDisplay display;
    platform::MemoryStandardHandles handles;
    ScreenCursor screen;
    ReportOutput output{display, handles, screen};
};

TEST(ReportOutput, ConsoleWritesIntoTheCellsOwnAttributesAndWrapsAfterColumn80) {
    Console console;
    console.fill_rows();
    console.screen.position = {3, 75};
    console.write("abcdefghij");

    // Six letters fill columns 75 to 80 and the other four go to row 4. The C before them and the
    // D after them show that the neighbouring cells are untouched.
    EXPECT_EQ(console.row_text(3, 74, 7), "Cabcdef");
    EXPECT_EQ(console.row_text(4, 1, 5), "ghijD");
    EXPECT_EQ(console.cell(3, 80).attribute, 0x12);
    EXPECT_EQ(console.cell(4, 1).attribute, 0x13);
    EXPECT_EQ(console.console_cursor(), (CursorPosition{4, 5}));
    // Only a line end moves the screen service's cursor.
    EXPECT_EQ(console.screen.position, (CursorPosition{3, 75}));
}

TEST(ReportOutput, OnlyBellBackspaceLineFeedAndCarriageReturnAct) {
    struct Case {
        std::string_view name;
        CursorPosition start;
        std::string_view bytes;
        CursorPosition console_after;
        std::string_view row_5_start;  // columns 1 to 10; the row is all 'E' before
        int bells;
    };
    using namespace std::string_view_literals;
    // The codes 09h, 1Bh and 00h take one cell each and move the cursor on by one. The zero byte
    // needs the sv suffix, without which the view would end before it.
    const std::vector<Case> cases = {
        {"bell rings, nothing moves", {5, 10}, "\x07", {5, 10}, "EEEEEEEEEE", 1},
        {"backspace steps back without erasing", {5, 10}, "x\x08", {5, 10}, "EEEEEEEEEx", 0},
        {"backspace stops at column 1", {5, 1}, "\x08\x08y", {5, 2}, "yEEEEEEEEE", 0},
        {"carriage return to column 1", {5, 10}, "\x0D", {5, 1}, "EEEEEEEEEE", 0},
        {"line feed keeps the column", {5, 10}, "\x0A", {6, 10}, "EEEEEEEEEE", 0},
        {"tab and escape show as glyphs", {5, 9}, "\x09\x1B", {5, 11}, "EEEEEEEE\x09\x1B", 0},
        {"a zero byte is a glyph too", {5, 9}, "\0"sv, {5, 10}, "EEEEEEEE\0E"sv, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new console for each case, so that the bell count starts from zero.
        Console console;
        console.fill_rows();
        console.screen.position = c.start;
        console.write(c.bytes);
        EXPECT_EQ(console.console_cursor(), c.console_after);
        EXPECT_EQ(console.row_text(5, 1, 10), c.row_5_start);
        EXPECT_EQ(console.display.bells(), c.bells);
    }
}

TEST(ReportOutput, AtTheBottomTheWholeScreenScrollsFunctionKeyLineIncluded) {
    // Both ways of leaving row 25: "yz" fills columns 79 and 80, and the wrap comes at once
    // without waiting for another character; the line feed alone goes down directly. Each scrolls
    // by one row.
    for (std::string_view bytes : {std::string_view("yz"), std::string_view("\x0A")}) {
        SCOPED_TRACE(bytes);
        Console console;
        console.fill_rows();
        console.screen.position = {25, 79};
        console.write(bytes);

        EXPECT_EQ(console.cell(1, 1), (Cell{'B', 0x11}));   // row 1 lost
        EXPECT_EQ(console.cell(24, 1), (Cell{'Y', 0x28}));  // the function-key line moved up
        // After "yz" the scrolled row carries the new letters at its end; after the line feed it
        // still has its own.
        EXPECT_EQ(console.row_text(24, 79, 2), bytes == "yz" ? "yz" : "YY");
        for (int column = 1; column <= Frame::width; ++column) {
            // The new bottom row is blank but has the attribute 28h that row 25 had before.
            ASSERT_EQ(console.cell(25, column), (Cell{' ', 0x28})) << column;
        }
        // Only the row is compared, because the column differs: a wrap goes to column 1, a line
        // feed keeps column 79.
        EXPECT_EQ(console.console_cursor().row, 25);
    }
}

TEST(ReportOutput, ScreenCursorGoesDownOneRowPerLineEndAndNotWithTheWrap) {
    Console console;
    console.screen.position = {5, 1};
    console.write("\r\n");
    EXPECT_EQ(console.screen.position, (CursorPosition{6, 1}));

    // The 100 characters take rows 6 and 7, and the line end leads to row 8. The screen's cursor
    // counts just the line end and goes from 6 to 7.
    console.write(std::string(100, 'x') + "\r\n");  // two rows on the console
    EXPECT_EQ(console.console_cursor(), (CursorPosition{8, 1}));
    EXPECT_EQ(console.screen.position, (CursorPosition{7, 1}));

    // The console goes on from its own cursor while the screen has not moved its own.
    console.write("k");
    EXPECT_EQ(console.cell(8, 1).character, 'k');

    // Once the screen has printed, the console starts from there again.
    console.screen.position = {12, 30};
    console.write("m");
    EXPECT_EQ(console.cell(12, 30).character, 'm');
}

TEST(ReportOutput, ScreenCursorStaysOnTheLastRowOfTheTextWindow) {
    Console console;
    console.fill_rows();
    console.screen.position = {24, 1};
    console.write("\r\n\r\n");  // the console reaches row 25, then scrolls
    // The first line end takes the console to row 25 and the second scrolls it, while the screen's
    // cursor is held at row 24 both times. 'B' at the top shows that there was a single scroll.
    EXPECT_EQ(console.screen.position, (CursorPosition{24, 1}));
    EXPECT_EQ(console.console_cursor(), (CursorPosition{25, 1}));
    EXPECT_EQ(console.cell(1, 1).character, 'B');
}

TEST(ReportOutput, DeferredWrapStateStartsTheConsoleOnTheNextRow) {
    Console console;
    console.fill_rows();
    // Column 81 means that column 80 has been written and the wrap is still to come, so the next
    // character belongs at the start of row 4.
    console.screen.position = {3, 81};
    console.write("q");
    EXPECT_EQ(console.cell(4, 1).character, 'q');
    EXPECT_EQ(console.cell(3, 80).character, 'C');

    Console bottom;
    bottom.fill_rows();
    bottom.screen.position = {25, 81};
    bottom.write("q");
    EXPECT_EQ(bottom.cell(25, 1).character, 'q');
    // Row 24 held 'X' before; 'Y' shows that the pending wrap on the last row scrolled the screen
    // before q was written.
    EXPECT_EQ(bottom.cell(24, 1).character, 'Y');
}

// The screen's cursor still goes down a row per line end: the restore at the end shows the
// cursor mark there, as it does after a report on the display.
TEST(ReportOutput, RedirectedStandardOutputGetsEveryByteUnchangedAndTheDisplayNothing) {
    Console console(false);
    console.screen.position = {7, 3};
    // The zero byte is appended on its own, since a literal converted to std::string ends at the
    // first zero.
    const std::string bytes = std::string("\r\nA\x07\x08\x09\x82") + '\0' + "\n";
    console.write(bytes);
    console.output.present();

    EXPECT_EQ(console.handles.output(), bytes);
    // One write per byte, so nothing is held back in a buffer.
    EXPECT_EQ(console.handles.output_writes(), static_cast<int>(bytes.size()));
    EXPECT_EQ(console.display.shown(), Frame{});
    EXPECT_EQ(console.display.bells(), 0);
    EXPECT_EQ(console.display.presents(), 0);
    // Two line feeds take the cursor from row 7 to row 9. The last one has no carriage return
    // before it and still leads to column 1.
    EXPECT_EQ(console.screen.position, (CursorPosition{9, 1}));
}

}  // namespace
}  // namespace torvelin::runtime
