/*
 * Runs a TerminalDisplay against a pseudo terminal and replays what it writes on an
 * EmulatedTerminal. A test edits display.frame(), which sends nothing by itself, then calls
 * present() and feeds the pty's output to the emulation to compare the two. The display takes over
 * the pty's terminal side and looks at the SignalFlags again on later calls, so the flags have to
 * outlive it. Covered are the number of writes, resizing, the view on terminals smaller than the
 * frame, and handing the terminal back through finish() or the destructor.
 */
#include "platform/terminal/terminal_display.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/emulated_terminal.hpp"
#include "tests/support/pseudo_terminal.hpp"

namespace torvelin::platform {
namespace {

using testing_support::EmulatedTerminal;
using testing_support::PseudoTerminal;

// A fixed terminal kind makes the bytes independent of the terminal in which the tests themselves
// run.
Renderer xterm_renderer() {
    return Renderer(TerminalSequences::for_terminal("xterm-256color"));
}

// Writes from column 0 and leaves the rest of the row as it was, so a shorter text does not clear
// a longer one.
void write_text(Frame& frame, int row, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        frame.at(row, static_cast<int>(i)) = Cell{static_cast<std::uint8_t>(text[i]), 0x0E};
    }
}

TEST(TerminalDisplay, EachPresentIsOneWriteAndAnUnchangedFrameNone) {
    PseudoTerminal pty({25, 80});
    SignalFlags signals;
    EmulatedTerminal terminal({25, 80});
    TerminalDisplay display(pty.release_terminal(), xterm_renderer(), signals);

    write_text(display.frame(), 0, "CONTENU DE LA CARTE : ");
    display.frame().cursor_visible = false;
    display.present();
    terminal.feed(pty.take_output());
    EXPECT_TRUE(terminal.shows(display.frame()));
    EXPECT_EQ(display.write_calls(), 1u);

    // Nothing has changed since the last call, so not even an empty write may happen.
    display.present();
    EXPECT_EQ(display.write_calls(), 1u);
    EXPECT_EQ(pty.take_output(), "");

    write_text(display.frame(), 1, "1 0 1 1  ");
    display.present();
    const std::string change = pty.take_output();
    terminal.feed(change);
    EXPECT_TRUE(terminal.shows(display.frame()));
    EXPECT_EQ(display.write_calls(), 2u);
    // The new row has nine characters, which leaves about thirty bytes for addressing and colour;
    // sending the first row's 22 characters again would go over the limit.
    EXPECT_LT(change.size(), 40u) << "only the new row goes out";

    // The bell goes out at once, without a present().
    display.bell();
    EXPECT_EQ(pty.take_output(), "\a");
}

TEST(TerminalDisplay, ResizeSignalRedrawsAtTheNewSize) {
    PseudoTerminal pty({25, 80});
    SignalFlags signals;
    EmulatedTerminal terminal({25, 80});
    TerminalDisplay display(pty.release_terminal(), xterm_renderer(), signals);
    write_text(display.frame(), 23, "ligne 24");
    write_text(display.frame(), 24, "ligne 25");
    display.present();
    terminal.feed(pty.take_output());

    // The pty and the emulation are resized separately: the first is where the display learns the
    // new size, the second is where its output is judged.
    pty.resize({24, 70});
    terminal.resize({24, 70});
    // Text that the display knows nothing of. A mere difference from the last frame would leave it
    // there, so the check below passes only after a full redraw.
    terminal.feed("\x1b[Hleft over by the terminal's own reflow");
    // Does what a signal handler would do. present() takes the new size and clears the flag.
    signals.resize_pending = true;
    display.present();
    terminal.feed(pty.take_output());
    EXPECT_FALSE(signals.resize_pending);
    EXPECT_EQ(display.size(), (TerminalSize{24, 70}));
    EXPECT_TRUE(terminal.shows(display.frame()));
    EXPECT_EQ(terminal.scrolled_lines(), 0);
}

// Fewer rows than the screen: the terminal shows the rows that hold the cursor, hidden or not,
// and follows it down and back up.
TEST(TerminalDisplay, ShorterTerminalShowsTheRowsThatHoldTheCursor) {
    struct Step {
        int cursor_row;  // 0-based
        bool cursor_visible;
        int first_row_shown;
    };
    // The first row shown is the cursor's row minus 19, but not less than 0: 24 gives 5, 22 gives
    // 3 and 20 gives 1. From 24 to 5 the cursor would still be in the old view, yet the view goes
    // back to the top, so it depends on the cursor alone and not on where it stood before.
    const std::vector<Step> steps = {
        {24, false, 5}, {5, true, 0}, {22, true, 3}, {19, false, 0}, {20, false, 1}};
    PseudoTerminal pty({20, 80});
    SignalFlags signals;
    EmulatedTerminal terminal({20, 80});
    TerminalDisplay display(pty.release_terminal(), xterm_renderer(), signals);
    // Numbered rows make each line of the terminal tell which row of the frame it shows.
    for (int row = 0; row < Frame::height; ++row)
        write_text(display.frame(), row, "ligne " + std::to_string(row + 1));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.cursor_row);
        display.frame().cursor_row = step.cursor_row;
        display.frame().cursor_column = 3;
        display.frame().cursor_visible = step.cursor_visible;
        display.present();
        terminal.feed(pty.take_output());
        for (int row = 0; row < 20; ++row)
            EXPECT_EQ(terminal.row_text(row),
                      "ligne " + std::to_string(step.first_row_shown + row + 1));
        EXPECT_EQ(terminal.cursor_visible(), step.cursor_visible);
        if (step.cursor_visible) {
            EXPECT_EQ(terminal.cursor_row(), step.cursor_row - step.first_row_shown);
        }
        // The view moves by drawing the rows anew, never by scrolling the terminal.
        EXPECT_EQ(terminal.scrolled_lines(), 0);
    }
}

// Fewer columns than the screen: the view follows the cursor across as it follows it down, so
// that typed text and the end of a long line come into sight.
TEST(TerminalDisplay, NarrowerTerminalShowsTheColumnsThatHoldTheCursor) {
    struct Step {
        int cursor_row;
        int cursor_column;  // 0-based
        int first_row_shown;
        int first_column_shown;
    };
    // Columns follow the same rule with 60 columns: 59 still fits and gives 0, 60 gives 1, 70
    // gives 11 and 79 gives 20. Both directions move together for row 24, column 70.
    const std::vector<Step> steps = {
        {2, 79, 0, 20}, {2, 59, 0, 0}, {2, 60, 0, 1}, {24, 70, 5, 11}, {0, 0, 0, 0}};
    PseudoTerminal pty({20, 60});
    SignalFlags signals;
    EmulatedTerminal terminal({20, 60});
    TerminalDisplay display(pty.release_terminal(), xterm_renderer(), signals);
    std::string digits;
    for (int column = 0; column < Frame::width; ++column) digits += char('0' + column % 10);
    for (int row = 0; row < Frame::height; ++row) {
        write_text(display.frame(), row, digits);
        // The digits are the same in all the rows, so a letter in column 0, A to Y, marks each
        // one.
        display.frame().at(row, 0).character = static_cast<std::uint8_t>('A' + row);
    }
    for (const Step& step : steps) {
        SCOPED_TRACE(step.cursor_column);
        display.frame().cursor_row = step.cursor_row;
        display.frame().cursor_column = step.cursor_column;
        display.present();
        terminal.feed(pty.take_output());
        for (int row = 0; row < 20; ++row) {
            std::string expected =
                digits.substr(static_cast<std::size_t>(step.first_column_shown), 60);
            // The letter is in sight only while the view starts at column 0. Further right the
            // rows look alike, and the cursor's row below has to confirm the vertical position.
            if (step.first_column_shown == 0) expected[0] = char('A' + step.first_row_shown + row);
            EXPECT_EQ(terminal.row_text(row), expected);
        }
        EXPECT_EQ(terminal.cursor_row(), step.cursor_row - step.first_row_shown);
        EXPECT_EQ(terminal.cursor_column(), step.cursor_column - step.first_column_shown);
        EXPECT_EQ(terminal.scrolled_lines(), 0);
    }
}

TEST(TerminalDisplay, FinishGivesTheTerminalBackOnce) {
    PseudoTerminal pty({25, 80});
    SignalFlags signals;
    EmulatedTerminal terminal({25, 80});
    {
        TerminalDisplay display(pty.release_terminal(), xterm_renderer(), signals);
        write_text(display.frame(), 0,
                   "Lecture des donn\x82"
                   "es d'une TELECARTE");
        display.frame().cursor_visible = false;
        display.present();
        // A last change that no wait has shown yet goes out with the finish.
        write_text(display.frame(), 2, "Erreur");
        // finish() has to draw the pending change before it leaves, or the last message would be
        // lost.
        display.finish();
        terminal.feed(pty.take_output());
        const std::size_t writes = display.write_calls();
        // A second call must find nothing left to do, as must the destructor at the end of this
        // block.
        display.finish();
        EXPECT_EQ(display.write_calls(), writes);
    }
    EXPECT_EQ(pty.take_output(), "") << "the destructor after finish() writes nothing";
    EXPECT_EQ(terminal.row_text(2), "Erreur");
    EXPECT_TRUE(terminal.cursor_visible());
    // The text ends on row 2, so the prompt's line is row 3. The cursor is visible again although
    // the frame had it hidden.
    EXPECT_EQ(terminal.cursor_row(), 3);
    EXPECT_EQ(terminal.cursor_column(), 0);
    EXPECT_TRUE(terminal.pen_is_plain());
}

TEST(TerminalDisplay, DestructorGivesTheTerminalBackAndNothingShownMeansNothingWritten) {
    PseudoTerminal shown_pty({25, 80});
    PseudoTerminal unused_pty({25, 80});
    SignalFlags signals;
    {
        TerminalDisplay display(shown_pty.release_terminal(), xterm_renderer(), signals);
        write_text(display.frame(), 0, "x");
        display.present();
        // Never presented, so its terminal was not touched and there is nothing to give back.
        TerminalDisplay unused(unused_pty.release_terminal(), xterm_renderer(), signals);
    }
    EmulatedTerminal terminal({25, 80});
    // Holds both the drawing and what the destructor added, since the output is taken only after
    // the block has ended.
    terminal.feed(shown_pty.take_output());
    EXPECT_TRUE(terminal.cursor_visible());
    EXPECT_EQ(terminal.cursor_row(), 1);
    EXPECT_EQ(unused_pty.take_output(), "");
}

}  // namespace
}  // namespace torvelin::platform
