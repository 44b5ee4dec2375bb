#pragma once

#include <array>
#include <string>
#include <vector>

namespace torvelin::platform {

// The control sequences that draw the screen on one kind of terminal, looked up once in its
// terminfo description and kept as plain strings, so that drawing needs no terminal library state
// and a test can draw for several kinds of terminal side by side. Positions are 0-based.
struct TerminalSequences {
    // Rows that a cursor address reaches: the 25 rows of the screen and the one below it, where
    // the shell's prompt goes when the program leaves.
    static constexpr int addressed_rows = 26;
    static constexpr int addressed_columns = 80;

    // The description of the named terminal (nullptr: $TERM). Only what it describes is sent: no
    // colours, blinking, cursor visibility or shape where it has none, and on eight colours the
    // bright foregrounds are the dim ones in bold. A terminal without a description, or one that
    // cannot address its cursor or clear its screen, gets ansi() with cannot_draw saying why.
    // `under_tmux` says that the bytes reach tmux (TMUX is set), whatever the name; `charset` is
    // the character set the terminal shows text in.
    static TerminalSequences for_terminal(const char* terminal_name, bool under_tmux = false,
                                          const std::string& charset = "UTF-8");
    // A terminal known from no description: ANSI and DEC sequences, no erase in the background
    // colour, and a last column that wraps at once.
    static TerminalSequences ansi();

    const std::string& move_to(int row, int column) const {
        return addresses[static_cast<std::size_t>(row) * addressed_columns + column];
    }

    std::vector<std::string> addresses;      // [row * addressed_columns + column]
    std::array<std::string, 81> forward;     // [n], n = 1 to 80
    std::array<std::string, 81> erase_run;   // [n]; empty when the terminal has none
    std::string erase_to_row_end;            // from the cursor to the end of its row
    std::string erase_below;                 // from the cursor to the end of the screen
    std::array<std::string, 16> foreground;  // ANSI colour numbers 0-15; empty: not shown
    std::array<std::string, 8> background;   // ANSI colour numbers 0-7
    std::string blink_on;
    std::string attributes_off;
    std::string clear_and_home;  // also homes the cursor
    std::string hide_cursor;
    std::string show_cursor;
    std::array<std::string, 7> cursor_style;  // [n]: DECSCUSR n; empty when it has no shapes
    std::string cursor_style_default;         // the shape of the terminal's own settings
    std::string wrap_off;                     // empty when the terminal cannot stop wrapping
    std::string wrap_on;
    std::string beep;
    // The bytes of each code page 437 glyph in the terminal's character set (UTF-8 by default).
    std::array<std::string, 256> glyphs;
    // Sent once before the first screen, and what gives it back at the end (and around a stop):
    // on xterm, Alt keys sent as an Esc prefix (metaSendsEscape, DECSET 1036, saved first with
    // XTSAVE and restored with XTRESTORE), since xterm as installed sets the eighth bit instead,
    // which types a letter where the program expects Alt+P or Alt+I. Empty elsewhere.
    std::string modes_on;
    std::string modes_off;

    // Why the screen cannot be drawn on this terminal, naming TERM; empty when it can.
    std::string cannot_draw;

    // The bright foregrounds set bold, which only the attributes' reset turns off.
    bool bright_is_bold = false;
    // Erasing paints the cells in the current background colour rather than the default one;
    // only then are the erase sequences used for blank cells.
    bool erases_in_background = false;
    // Writing into the last column moves the cursor to the next row at once, so a write into the
    // bottom-right cell scrolls the terminal.
    bool last_column_wraps_at_once = true;
};

}  // namespace torvelin::platform
