/*
 * Checks the bytes a Renderer produces, mostly by feeding them to an EmulatedTerminal and
 * comparing its screen with the Frame, in places by searching the bytes themselves. The helpers
 * build PC text screens from code page 437 bytes and attribute bytes. session() holds an ordered
 * list of screens, each an edit of the one before, which RendererSession plays on six terminal
 * kinds in four sizes. update() is told by its caller which frame the terminal shows, or gets null
 * to draw everything, so the tests must keep that frame in step with what they have fed. The
 * single tests take one rule at a time, from colours to the prompt left behind.
 */
#include "platform/terminal/renderer.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/emulated_terminal.hpp"

namespace torvelin::platform {
namespace {

using testing_support::EmulatedTerminal;
using namespace std::string_literals;

// Writes the bytes left to right in one attribute. There is no wrapping, so the caller must see
// that the text ends within the row, and the frame's cursor stays where it was.
void put(Frame& frame, int row, int column, const std::string& bytes, std::uint8_t attribute) {
    for (char byte : bytes) {
        // The cast keeps bytes from 0x80 up as code page 437 codes, where char may be signed.
        frame.at(row, column++) = Cell{static_cast<std::uint8_t>(byte), attribute};
    }
}

// Clears the cells but leaves the cursor's place, visibility and shape alone, so screens that need
// another cursor set it themselves.
void blank(Frame& frame, std::uint8_t attribute) {
    frame.cells.fill(Cell{0x20, attribute});
}

// Rows first to last move up one row; the last becomes blank.
void scroll_up(Frame& frame, int first, int last, std::uint8_t attribute) {
    // Going down the screen reads each row before it is overwritten; going up would copy the last
    // row into all the others.
    for (int row = first; row < last; ++row) {
        for (int column = 0; column < Frame::width; ++column) {
            frame.at(row, column) = frame.at(row + 1, column);
        }
    }
    for (int column = 0; column < Frame::width; ++column)
        frame.at(last, column) = {0x20, attribute};
}

void cursor(Frame& frame, int row, int column, bool visible,
            CursorShape shape = CursorShape::underline) {
    frame.cursor_row = row;
    frame.cursor_column = column;
    frame.cursor_visible = visible;
    frame.cursor_shape = shape;
}

std::string dump_line(int line) {
    std::string text;
    for (int bit = 0; bit < 32; ++bit) {
        text += ((bit * 7 + line * 3) % 5 < 2) ? "1 " : "0 ";
        if (bit % 4 == 3) text += ' ';
    }
    return text;
}

// Uses rows 0 to 8, 10 and 12 and leaves the rest blank. Later tests rely on this: row 12 is the
// last one with text, and the rows below it are free for their own additions.
void card_dump_screen(Frame& frame) {
    blank(frame, 0x07);
    put(frame, 0, 0, "CONTENU DE LA CARTE : ", 0x0E);
    for (int line = 0; line < 8; ++line) put(frame, 1 + line, 0, dump_line(line), 0x02);
    put(frame, 10, 0, "fichier CARTE.CAR disponible", 0x07);
    put(frame, 12, 0, "tester une autre carte (O/n? ", 0x07);
    // The question is 29 characters long, so the cursor waits right behind it.
    cursor(frame, 12, 29, true);
}

// Runs of text, blanks and single cells in all attributes, anywhere, and the cursor somewhere:
// what no hand-made case thought of.
void scattered_edits(Frame& frame) {
    // Seeded from the frame, so that each session makes the same edits whatever runs before it.
    std::uint32_t seed = 1;
    // Unsigned arithmetic wraps around without error, and the engine accepts whatever seed comes
    // out.
    for (const Cell& cell : frame.cells) seed = seed * 31 + cell.character * 7u + cell.attribute;
    std::minstd_rand random(seed);
    for (int edit = 0; edit < 40; ++edit) {
        const int row = static_cast<int>(random() % Frame::height);
        const int column = static_cast<int>(random() % Frame::width);
        // The length runs from 1 to the number of cells left in the row, so no run passes the last
        // column: from column 79 it can only be 1.
        const int length =
            1 + static_cast<int>(random() % static_cast<unsigned>(Frame::width - column));
        // About one run in four gets an arbitrary attribute byte, blinking and bright colours
        // included; the others stay light grey on black.
        const auto attribute = static_cast<std::uint8_t>(random() % 4 == 0 ? random() : 0x07);
        const bool blanks = random() % 3 == 0;
        // Text stops after 20 cells, while blanks may go on for 20 + 60 = 80, long enough to fill
        // a row and tempt the renderer to erase instead of write.
        for (int i = 0; i < length && i < 20 + 60 * blanks; ++i) {
            // The characters may be any byte, also those a terminal would take for control codes.
            frame.at(row, column + i) =
                Cell{static_cast<std::uint8_t>(blanks ? ' ' : random()), attribute};
        }
    }
    cursor(frame, static_cast<int>(random() % Frame::height),
           static_cast<int>(random() % Frame::width), random() % 2 == 0,
           random() % 2 == 0 ? CursorShape::underline : CursorShape::block);
}

// One screen of the session. change edits the frame in place, so it starts from what the previous
// step left, and name tells in a failure message which step it was.
struct SessionStep {
    const char* name;
    std::function<void(Frame&)> change;
};

// One session's screens, each drawn over the one before: a table, however long it grows.
// NOLINTNEXTLINE(readability-function-size)
const std::vector<SessionStep>& session() {
    // Built on the first call and shared by all the parameterized tests. The order matters, since
    // several steps change text or colours that an earlier one drew.
    static const std::vector<SessionStep> steps = {
        {"title screen",
         [](Frame& f) {
             blank(f, 0x07);
             // The literal is split because a hex escape takes in all the hex digits that follow
             // it: unsplit, the "e" of "es" would become part of the escape.
             put(f, 0, 0,
                 "Lecture des donn\x82"
                 "es d'une TELECARTE",
                 0x0E);
             put(f, 2, 0, "Adresse", 0x02);
             put(f, 2, 7, " de base du ", 0x07);
             put(f, 2, 19,
                 "port parall\x8A"
                 "le",
                 0x02);
             put(f, 2, 33, " (888 en g\x82n\x82ral): ? ", 0x07);
             cursor(f, 2, 55, true);
         }},
        {"typed text in insert mode",
         [](Frame& f) {
             put(f, 2, 55, "888", 0x07);
             // Typing moves the cursor by three columns and also changes its shape, so both have
             // to reach the terminal in one update.
             cursor(f, 2, 58, true, CursorShape::block);
         }},
        {"clear screen",
         [](Frame& f) {
             blank(f, 0x07);
             cursor(f, 0, 0, false);
         }},
        {"card dump screen with the function-key line",
         [](Frame& f) {
             card_dump_screen(f);
             // Labels 1 to 10 stand eight columns apart on the bottom row, the last one at column
             // 72. The next scrolling step must leave this row in place.
             for (int field = 0; field < 10; ++field) {
                 put(f, 24, field * 8, std::to_string(field + 1), 0x07);
             }
         }},
        {"colours change under the same text",
         [](Frame& f) {
             for (int row = 1; row <= 8; ++row) {
                 // Covers the 72 columns of a dump line, trailing blanks included. The characters
                 // stay the same, so an update that compared characters alone would miss this
                 // step.
                 for (int column = 0; column < 72; ++column) f.at(row, column).attribute = 0x1E;
             }
         }},
        {"text window scrolls, function-key line stays",
         [](Frame& f) { scroll_up(f, 0, 23, 0x07); }},
        {"whole screen scrolls", [](Frame& f) { scroll_up(f, 0, 24, 0x07); }},
        {"report at the bottom",
         [](Frame& f) {
             // Eighty stars fill row 23 up to its last column, and the next row is written as
             // well, so a wrap or line feed too many would show.
             std::string full_row(80, '*');
             put(f, 22, 0, "Erreur 61 : Disque satur\x82", 0x07);
             put(f, 23, 0, full_row, 0x07);
             put(f, 24, 0,
                 "Appuyez sur une touche pour retourner au syst\x8A"
                 "me",
                 0x07);
             // The bottom-right cell is the one whose writing can scroll a terminal, and here the
             // cursor has to rest on it too.
             put(f, 24, 79, "X", 0x0C);
             cursor(f, 24, 79, true);
         }},
        {"every code page 437 glyph",
         [](Frame& f) {
             blank(f, 0x07);
             for (int byte = 0; byte < 256; ++byte) {
                 // Sixty-four codes to a row fill rows 0 to 3, with 255 at row 3, column 63. Codes
                 // below 0x20 have glyphs of their own and must not reach the terminal as
                 // controls.
                 f.at(byte / 64, byte % 64) = Cell{static_cast<std::uint8_t>(byte), 0x07};
             }
             put(f, 5, 0, "\xC9\xCD\xCD\xBB", 0x0B);
             // The s suffix keeps the zero byte inside the string; a plain literal would end
             // there, after one character.
             put(f, 6, 0, "\xBA\x00\x08\xBA"s, 0x0B);
             put(f, 7, 0, "\xC8\xCD\xCD\xBC", 0x0B);
             // Among the accented letters are 0x1B, 0x08 and 0x00, which a terminal would read as
             // escape, backspace and nothing if they were sent raw.
             put(f, 8, 0, "\x82\x8A\x85\x87\x88\x93\x97\x1B\x08\x00!"s, 0x07);
             cursor(f, 8, 11, false);
         }},
        {"blink and backgrounds",
         [](Frame& f) {
             // Bit 0x80 of an attribute means blinking: 0x8F is blinking white on black, and 0xCE
             // below is blinking yellow on red.
             put(f, 10, 0, "CLIGNOTE", 0x8F);
             put(f, 11, 0, "        ", 0x87);
             put(f, 11, 8, "rouge", 0xCE);
             for (int colour = 0; colour < 64; ++colour) {
                 // Gives 64 different attributes: 0x08 for 0, 0x20 for 8 and 0xB7 for 63. From 40
                 // on, which gives 0x80, the blink bit is set as well.
                 f.at(12, colour) =
                     Cell{'#', static_cast<std::uint8_t>(colour + 8 + (colour & 0x38) * 2)};
             }
         }},
        {"blink stops on the same text",
         [](Frame& f) {
             // Takes the blink bit off the word, 0x8F becoming 0x0F, with its colours unchanged.
             // The next row goes from 0xCE to 0x4E under "rouge" in the same way, so blinking must
             // be switched off explicitly.
             for (int column = 0; column < 13; ++column) f.at(10, column).attribute = 0x0F;
             for (int column = 0; column < 13; ++column) f.at(11, column).attribute = 0x4E;
         }},
        {"long blank runs replace text",
         [](Frame& f) {
             put(f, 0, 0, std::string(64, ' '), 0x07);
             // Blanks out columns 10 to 49 in the middle of a row of glyphs. The text on both
             // sides must survive, so erasing to the end of the line would be wrong here.
             put(f, 1, 10, std::string(40, ' '), 0x07);
             // These blanks have a cyan background, so they cannot be treated like the black ones
             // above.
             put(f, 2, 0, std::string(64, ' '), 0x30);
         }},
        {"one cell and the cursor into the last column",
         [](Frame& f) {
             // Changes the character alone and keeps the attribute, the smallest edit a cell can
             // have, while the cursor goes elsewhere.
             f.at(3, 3).character = 'z';
             cursor(f, 23, 79, true, CursorShape::block);
         }},
        {"cleared again",
         [](Frame& f) {
             blank(f, 0x07);
             cursor(f, 0, 0, true);
         }},
        {"the dump gives way to the file screen, the rows below blank",
         [](Frame& f) {
             card_dump_screen(f);
             blank(f, 0x07);
             put(f, 0, 0,
                 "Les donn\x82"
                 "es seront stock\x82"
                 "es dans un ",
                 0x07);
             put(f, 0, 36, "fichier-texte", 0x02);
             put(f, 2, 0, "nom du fichier (sans extension) ? ", 0x07);
             cursor(f, 2, 34, true);
         }},
        {"blank tail in a background colour, a blinking blank run above it",
         [](Frame& f) {
             // Fills rows 6 to 24 with blue blanks, the bottom-right cell among them, so the tail
             // of the screen is blank but not black.
             for (int row = 6; row < Frame::height; ++row)
                 put(f, row, 0, std::string(Frame::width, ' '), 0x17);
             // The same blue background with the blink bit added, on half a row only. It differs
             // from the rows below in its attribute though it holds blanks too.
             put(f, 5, 40, std::string(40, ' '), 0x97);
             put(f, 4, 0, "fin", 0x07);
             // Three letters and 77 blanks make up exactly 80 columns, so the green run reaches
             // the right edge.
             put(f, 4, 3, std::string(77, ' '), 0x20);
         }},
        {"scattered edits", scattered_edits},
        {"more scattered edits", scattered_edits},
        {"still more scattered edits", scattered_edits},
    };
    return steps;
}

// sequences is a function rather than a value, so the sequences are made when a test runs and not
// while the table is set up.
struct TerminalKind {
    const char* name;
    std::function<TerminalSequences()> sequences;
};

// The tests refer to an entry by its index, and its name becomes part of the test's name, so names
// must differ and hold only letters, digits and underscores.
const TerminalKind terminal_kinds[] = {
    {"xterm", [] { return TerminalSequences::for_terminal("xterm-256color"); }},
    {"linux", [] { return TerminalSequences::for_terminal("linux"); }},
    {"tmux", [] { return TerminalSequences::for_terminal("tmux-256color"); }},
    {"screen", [] { return TerminalSequences::for_terminal("screen"); }},
    {"screen_under_tmux", [] { return TerminalSequences::for_terminal("screen", true); }},
    {"unknown", [] { return TerminalSequences::ansi(); }},
};

// Rows come first, then columns: the frame's own size, one row less, smaller both ways, and larger
// both ways.
const TerminalSize terminal_sizes[] = {{25, 80}, {24, 80}, {20, 60}, {30, 100}};

// The parameters are an index into terminal_kinds and the terminal's size.
class RendererSession : public ::testing::TestWithParam<std::tuple<int, TerminalSize>> {};

TEST_P(RendererSession, TerminalShowsEveryFrameAndNeverScrolls) {
    const auto& [kind, size] = GetParam();
    const TerminalSequences sequences = terminal_kinds[kind].sequences();
    // Where the terminal has no sequence for cursor shapes, the comparison must leave the shape
    // out.
    const bool has_cursor_shapes = !sequences.cursor_style[1].empty();
    const Renderer renderer(sequences);
    EmulatedTerminal terminal(size);
    // Whatever the shell left there goes at the first frame.
    for (int row = 0; row < size.rows; ++row)
        terminal.feed("\x1b[1;31;44mjunk left by the shell\r\n");
    // The last line feed above falls on the bottom row and scrolls the terminal. The checks below
    // expect no scrolled lines, so this call has to stand between the two, though the size is the
    // same.
    terminal.resize(size);

    Frame next;
    // Empty until the first screen has been drawn, which makes the first update a complete one
    // over the junk.
    std::optional<Frame> shown;
    for (const SessionStep& step : session()) {
        SCOPED_TRACE(step.name);
        step.change(next);
        // Both sides must agree on the starting point: the bytes are right only for a terminal
        // that shows exactly the frame passed as the first argument.
        terminal.feed(renderer.update(shown ? &*shown : nullptr, next, size));
        EXPECT_TRUE(terminal.shows(next, has_cursor_shapes));
        EXPECT_EQ(terminal.scrolled_lines(), 0);
        EXPECT_EQ(renderer.update(&next, next, size), "") << "no change, no byte";
        // Copied only after the update, since a copy made before it would leave no difference to
        // send.
        shown = next;
    }
    EXPECT_FALSE(terminal.used_alternate_screen());
}

// Puts the columns first, the other way round from TerminalSize: the first kind in the first size
// is named "xterm_80x25".
std::string session_name(const ::testing::TestParamInfo<RendererSession::ParamType>& info) {
    const TerminalSize size = std::get<1>(info.param);
    return std::string(terminal_kinds[std::get<0>(info.param)].name) + "_" +
           std::to_string(size.columns) + "x" + std::to_string(size.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, RendererSession,
    ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(terminal_kinds))),
                       ::testing::ValuesIn(terminal_sizes)),
    session_name);

TEST(Renderer, MapsPcColoursToTerminalColours) {
    // PC: 1 blue, 2 green, 4 red; the terminal counts red as 1 and blue as 4.
    const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    // Bits 1 and 4 change places while 2 and 8 stay, so 3 becomes 6 and 12 becomes 9.
    for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(terminal_colour(pc), expected[pc]) << pc;
}

TEST(Renderer, OneChangedCellSendsOnlyThatCell) {
    const Renderer renderer(TerminalSequences::for_terminal("xterm-256color"));
    Frame shown;
    card_dump_screen(shown);
    // With the cursor hidden in both frames, the update has no reason to put it back after the
    // glyph, which keeps the byte count small.
    cursor(shown, 0, 0, false);
    Frame next = shown;
    next.at(5, 40).character = 'Z';
    const std::string bytes = renderer.update(&shown, next, {25, 80});
    // A cursor address, the pen and the glyph.
    EXPECT_LE(bytes.size(), 24u) << bytes;
    // "1 " occurs all over the dump, so finding it would mean that neighbouring cells were sent
    // again.
    EXPECT_EQ(bytes.find("1 "), std::string::npos) << bytes;
}

// Blank rows go out as erase sequences only where the terminal erases in the current background
// colour: its description says so, or tmux stands between (which says so in none of its own).
TEST(Renderer, ErasesBlankRowsOnlyWhereErasingKeepsTheColour) {
    struct Case {
        const char* name;
        TerminalSequences sequences;
        bool erases;
    };
    const Case cases[] = {
        {"xterm-256color", TerminalSequences::for_terminal("xterm-256color"), true},
        {"tmux-256color", TerminalSequences::for_terminal("tmux-256color"), true},
        {"screen under tmux", TerminalSequences::for_terminal("screen", true), true},
        {"xterm-256color under tmux", TerminalSequences::for_terminal("xterm-256color", true),
         true},
        {"screen", TerminalSequences::for_terminal("screen"), false},
        {"unknown", TerminalSequences::ansi(), false},
    };
    Frame shown;
    card_dump_screen(shown);
    Frame next;
    blank(next, 0x07);
    put(next, 0, 0,
        "Les donn\x82"
        "es seront stock\x82"
        "es dans un",
        0x07);
    put(next, 2, 0, "nom du fichier (sans extension) ? ", 0x07);
    cursor(next, 2, 34, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = Renderer(c.sequences).update(&shown, next, {25, 80});
        // Neither screen has eight blanks in a row within its text, so such a run in the bytes
        // means that old text was overwritten with blanks instead of erased.
        EXPECT_EQ(bytes.find(std::string(8, ' ')) == std::string::npos, c.erases) << bytes;
        if (c.erases) {
            EXPECT_LE(bytes.size(), 2 * 100u) << bytes;
        }
        EmulatedTerminal terminal({25, 80});
        // Brings a fresh terminal to the old screen first, because the bytes checked above are a
        // difference from that screen.
        terminal.feed(Renderer(c.sequences).update(nullptr, shown, {25, 80}));
        terminal.feed(bytes);
        EXPECT_TRUE(terminal.shows(next, !c.sequences.cursor_style[1].empty()));
    }
}

// A terminal larger than the screen shows it on black, as the PC shows its text screen, where the
// terminal erases in the current colour; the frame's blue never reaches beyond it.
// Around the screen a larger terminal is black: cleared so where erasing keeps the colour, else
// written with black blanks, never scrolled.
TEST(Renderer, LargerTerminalIsBlackAroundTheScreen) {
    struct Kind {
        const char* name;
        TerminalSequences sequences;
    };
    TerminalSequences no_wrap_control = TerminalSequences::ansi();
    // Without these two sequences the renderer cannot switch wrapping off around the bottom-right
    // cell, while the other properties of ansi() stay.
    no_wrap_control.wrap_off.clear();
    no_wrap_control.wrap_on.clear();
    const Kind kinds[] = {
        {"erases in the colour", TerminalSequences::for_terminal("xterm-256color")},
        {"erases in its own colours", TerminalSequences::for_terminal("screen")},
        {"wraps at once", TerminalSequences::ansi()},
        {"wraps at once, no way to stop it", no_wrap_control}};
    for (const Kind& kind : kinds) {
        // Larger both ways, only wider and only taller. In all three the terminal's bottom-right
        // cell lies outside the frame.
        for (const TerminalSize size :
             {TerminalSize{30, 100}, TerminalSize{25, 100}, TerminalSize{30, 80}}) {
            // 0x07 has a black background and 0x17 a blue one, which would show up around the
            // frame if a clear or a blank used the frame's colour.
            for (const std::uint8_t attribute : {std::uint8_t{0x07}, std::uint8_t{0x17}}) {
                SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(size.rows) + "x" +
                             std::to_string(size.columns) + ", attribute " +
                             std::to_string(attribute));
                Frame frame;
                blank(frame, attribute);
                put(frame, 0, 0, "Lecture", 0x0E);
                cursor(frame, 2, 0, false);
                EmulatedTerminal terminal(size);
                terminal.feed(Renderer(kind.sequences).update(nullptr, frame, size));
                EXPECT_TRUE(terminal.shows(frame));
                EXPECT_EQ(terminal.scrolled_lines(), 0);
                int not_black = 0;
                for (int row = 0; row < size.rows; ++row) {
                    for (int column = 0; column < size.columns; ++column) {
                        // For 30 rows of 100 columns this picks 3000 - 2000 = 1000 cells.
                        const bool outside = row >= Frame::height || column >= Frame::width;
                        if (outside && terminal.background(row, column) != 0) ++not_black;
                    }
                }
                // Where writing the bottom-right cell would scroll and nothing stops it, that
                // one cell keeps the terminal's colours.
                const bool last_left =
                    kind.sequences.last_column_wraps_at_once && kind.sequences.wrap_off.empty();
                EXPECT_EQ(not_black, last_left ? 1 : 0);
            }
        }
    }
}

// libvterm holds the cursor in the last column as most terminals do, so the terminals that wrap
// (and scroll) at once are checked on the bytes.
TEST(Renderer, BottomRightCellNeverScrolls) {
    TerminalSequences no_wrap_control = TerminalSequences::ansi();
    no_wrap_control.wrap_off.clear();
    no_wrap_control.wrap_on.clear();
    // drawn says whether the cell may be written at all, wrapping_off_around whether wrapping has
    // to be off while it is.
    struct Case {
        const char* name;
        TerminalSequences sequences;
        bool drawn;
        bool wrapping_off_around;
    };
    const Case cases[] = {
        {"cursor waits in the last column", TerminalSequences::for_terminal("xterm-256color"), true,
         false},
        {"wraps at once: wrapping off around it", TerminalSequences::ansi(), true, true},
        {"wraps at once, no way to stop it", no_wrap_control, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame shown;
        cursor(shown, 0, 0, false);
        Frame next = shown;
        put(next, 24, 79, "X", 0x07);
        const std::string bytes = Renderer(c.sequences).update(&shown, next, {25, 80});
        EXPECT_EQ(bytes.find('X') != std::string::npos, c.drawn) << bytes;
        // The match is exact: wrapping goes off right before the glyph and on again right after
        // it, so no other output runs without wrapping.
        EXPECT_EQ(bytes.find("\x1b[?7lX\x1b[?7h") != std::string::npos, c.wrapping_off_around)
            << bytes;
        // The same cell on a wider terminal is an ordinary one.
        EXPECT_EQ(Renderer(c.sequences).update(&shown, next, {25, 81}).find("?7l"),
                  std::string::npos);
    }
}

TEST(Renderer, ResizeRedrawsAtTheNewSize) {
    const Renderer renderer(TerminalSequences::for_terminal("xterm-256color"));
    Frame frame;
    card_dump_screen(frame);
    EmulatedTerminal terminal({25, 80});
    terminal.feed(renderer.update(nullptr, frame, {25, 80}));
    // The frame stays the same, but after a resize the terminal's contents are no longer known, so
    // null asks for a complete redraw. The cursor at row 12, column 29 fits into each size.
    for (TerminalSize size : {TerminalSize{24, 80}, TerminalSize{22, 50}, TerminalSize{40, 120}}) {
        SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
        terminal.resize(size);
        terminal.feed(renderer.update(nullptr, frame, size));
        EXPECT_TRUE(terminal.shows(frame));
        EXPECT_EQ(terminal.scrolled_lines(), 0);
    }
}

TEST(Renderer, LeavesThePromptBelowTheLastScreen) {
    // prompt_row counts from 0 on the terminal, after any scrolling; scrolled is the number of
    // lines that leave() may push out at the top.
    struct Case {
        const char* name;
        std::function<void(Frame&)> screen;
        TerminalSize size;
        int prompt_row;
        int scrolled;
    };
    // The prompt goes below both the last text and the cursor's line. The dump ends on row 12,
    // which gives 13; a cursor already at the start of empty row 16 gives 16. With the bottom row
    // in use one line must scroll, and the prompt takes the row that this frees.
    const Case cases[] = {
        {"below the dump's question", card_dump_screen, {25, 80}, 13, 0},
        {"at the cursor below the text",
         [](Frame& f) {
             card_dump_screen(f);
             cursor(f, 16, 0, false);
         },
         {25, 80},
         16,
         0},
        {"the last row used: one line scrolls",
         [](Frame& f) {
             card_dump_screen(f);
             put(f, 24, 0, "1", 0x07);
         },
         {25, 80},
         24,
         1},
        {"row 24 on a 24-row terminal",
         [](Frame& f) {
             card_dump_screen(f);
             // Row 23 is the last one that a 24-row terminal has, so here it plays the part that
             // row 24 plays above.
             put(f, 23, 0, "fin", 0x07);
         },
         {24, 80},
         23,
         1},
        {"a taller terminal has room",
         [](Frame& f) {
             card_dump_screen(f);
             put(f, 24, 0, "1", 0x07);
         },
         {30, 80},
         25,
         0},
    };
    const Renderer renderer(TerminalSequences::for_terminal("xterm-256color"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame frame;
        c.screen(frame);
        EmulatedTerminal terminal(c.size);
        terminal.feed(renderer.update(nullptr, frame, c.size));
        // leave() gets the same frame and size as the update before it, since it works out the
        // free row from what is on show.
        terminal.feed(renderer.leave(frame, c.size));
        EXPECT_TRUE(terminal.cursor_visible());
        EXPECT_EQ(terminal.cursor_row(), c.prompt_row);
        EXPECT_EQ(terminal.cursor_column(), 0);
        EXPECT_EQ(terminal.scrolled_lines(), c.scrolled);
        EXPECT_EQ(terminal.row_text(c.prompt_row), "") << "the prompt's row holds no text";
        EXPECT_TRUE(terminal.pen_is_plain());
    }
}

}  // namespace
}  // namespace torvelin::platform
