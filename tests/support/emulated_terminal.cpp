/*
 * Bytes passed to feed go through libvterm's parser, which updates its own cell grid and reports
 * cursor properties and lines pushed off the top through callbacks. Those callbacks land in
 * set_property and line_scrolled_off, so the object's fields always follow the bytes fed so far.
 * The checks then read cells and the cursor position straight from libvterm and combine them with
 * those fields. Colours on both sides are reduced to palette numbers before they are compared.
 */
#include "tests/support/emulated_terminal.hpp"

#include <vterm.h>

#include <sstream>

#include "encoding/utf8.hpp"
#include "platform/terminal/cp437.hpp"

namespace torvelin::testing_support {
namespace {

// The value is a union: the cursor shape arrives as a number, the other properties that
// set_property keeps as booleans. Returning 1 tells libvterm that the property was handled.
int on_property(VTermProp property, VTermValue* value, void* user) {
    auto* terminal = static_cast<EmulatedTerminal*>(user);
    terminal->set_property(property,
                           property == VTERM_PROP_CURSORSHAPE ? value->number : value->boolean);
    return 1;
}

int on_line_scrolled_off(int, const VTermScreenCell*, void* user) {
    static_cast<EmulatedTerminal*>(user)->line_scrolled_off();
    return 1;
}

// The entries are positional, in the order libvterm declares them. libvterm keeps the pointer
// rather than a copy, so the table has to outlive every terminal.
const VTermScreenCallbacks callbacks = {
    nullptr, nullptr, nullptr, on_property, nullptr, nullptr, on_line_scrolled_off, nullptr,
};

// -1 for the default colour, else the palette index.
int colour_index(const VTermColor& colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
        return -1;
    // A direct RGB colour has no palette index; -2 keeps it apart from the default colour and from
    // every index.
    if (!VTERM_COLOR_IS_INDEXED(&colour)) return -2;
    return colour.indexed.idx;
}

// An erased cell holds 0, which counts as a space, so cleared and overwritten blanks compare
// equal.
char32_t glyph_of(const VTermScreenCell& cell) {
    return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
}

std::string utf8(char32_t code_point) {
    std::string out;
    encoding::utf8::append(out, code_point);
    return out;
}

}  // namespace

EmulatedTerminal::EmulatedTerminal(platform::TerminalSize size) : size_(size) {
    vterm_ = vterm_new(size.rows, size.columns);
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    // Installed before the reset below, so that the properties the reset announces reach this
    // object.
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    // Without this libvterm refuses the switch to the alternate screen and never reports it.
    vterm_screen_enable_altscreen(screen_, 1);
    // Bold turns palette colours 0 to 7 into 8 to 15: bold red, 1, reads back as 9.
    vterm_state_set_bold_highbright(vterm_obtain_state(vterm_), 1);
    vterm_screen_reset(screen_, 1);
}

EmulatedTerminal::~EmulatedTerminal() {
    // This frees the screen and the state too, since both belong to the VTerm.
    vterm_free(vterm_);
}

void EmulatedTerminal::feed(const std::string& bytes) {
    vterm_input_write(vterm_, bytes.data(), bytes.size());
}

void EmulatedTerminal::resize(platform::TerminalSize size) {
    size_ = size;
    vterm_set_size(vterm_, size.rows, size.columns);
    // Cleared after the size change, because shrinking can itself push lines off the top and count
    // them.
    scrolled_lines_ = 0;
}

void EmulatedTerminal::set_property(int property, int value) {
    switch (property) {
        case VTERM_PROP_CURSORVISIBLE:
            cursor_visible_ = value != 0;
            break;
        case VTERM_PROP_CURSORBLINK:
            cursor_blinks_ = value != 0;
            break;
        case VTERM_PROP_CURSORSHAPE:
            cursor_shape_ = value;
            break;
        case VTERM_PROP_ALTSCREEN:
            // Once set it stays set, so a test can still see the switch after the program has
            // returned to the main screen.
            used_alternate_screen_ |= value != 0;
            break;
        default:
            break;
    }
}

::testing::AssertionResult EmulatedTerminal::shows(const platform::Frame& frame,
                                                   bool with_cursor_shape) const {
    std::ostringstream faults;
    int fault_count = 0;
    auto fault = [&](int row, int column, const std::string& what) {
        // Every fault is counted but only the first eight are described, which keeps the message
        // readable when a whole screen is wrong.
        if (++fault_count <= 8) faults << "\n  row " << row << " column " << column << ": " << what;
    };
    for (int row = 0; row < size_.rows; ++row) {
        for (int column = 0; column < size_.columns; ++column) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
            const char32_t glyph = glyph_of(cell);
            const int fg = colour_index(cell.fg, true);
            const int bg = colour_index(cell.bg, false);
            if (row >= platform::Frame::height || column >= platform::Frame::width) {
                // Blank; black where the terminal cleared in the screen's black.
                if (glyph != U' ' || (bg != -1 && bg != 0)) fault(row, column, "outside drawn on");
                // The frame has no cell here, so frame.at must not be reached.
                continue;
            }
            const platform::Cell& expected = frame.at(row, column);
            const char32_t expected_glyph = platform::cp437_to_unicode(expected.character);
            // The attribute byte holds the foreground in bits 0-3, the background in bits 4-6 and
            // blink in bit 7. For example 0x9E is foreground 14 on background 1, blinking.
            const int expected_fg = platform::terminal_colour(expected.attribute & 0x0F);
            const int expected_bg = platform::terminal_colour((expected.attribute >> 4) & 0x07);
            const bool expected_blink = (expected.attribute & 0x80) != 0;
            if (glyph != expected_glyph) {
                fault(row, column, "glyph " + utf8(glyph) + " instead of " + utf8(expected_glyph));
            }
            if (fg != expected_fg || bg != expected_bg) {
                fault(row, column,
                      "colours " + std::to_string(fg) + "/" + std::to_string(bg) + " instead of " +
                          std::to_string(expected_fg) + "/" + std::to_string(expected_bg));
            }
            if ((cell.attrs.blink != 0) != expected_blink) fault(row, column, "blink differs");
        }
    }
    // A cursor outside the window cannot be shown, so the terminal is then expected to hide it.
    const bool fits = frame.cursor_row < size_.rows && frame.cursor_column < size_.columns;
    const bool expected_visible = frame.cursor_visible && fits;
    if (cursor_visible_ != expected_visible) {
        fault(frame.cursor_row, frame.cursor_column,
              expected_visible ? "cursor hidden" : "cursor shown");
    }
    // A hidden cursor may rest anywhere, so position and shape count only when it should be seen.
    if (expected_visible) {
        if (cursor_row() != frame.cursor_row || cursor_column() != frame.cursor_column) {
            fault(cursor_row(), cursor_column(), "cursor here instead");
        }
        const int expected_shape = frame.cursor_shape == platform::CursorShape::underline
                                       ? VTERM_PROP_CURSORSHAPE_UNDERLINE
                                       : VTERM_PROP_CURSORSHAPE_BLOCK;
        if (with_cursor_shape && (cursor_shape_ != expected_shape || !cursor_blinks_)) {
            fault(frame.cursor_row, frame.cursor_column, "cursor shape or blinking differs");
        }
    }
    if (fault_count == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << fault_count << " faults:" << faults.str();
}

std::string EmulatedTerminal::row_text(int row) const {
    std::string text;
    for (int column = 0; column < size_.columns; ++column) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
        encoding::utf8::append(text, glyph_of(cell));
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

int EmulatedTerminal::cursor_row() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position.row;
}

int EmulatedTerminal::cursor_column() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position.col;
}

int EmulatedTerminal::foreground(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    return colour_index(cell.fg, true);
}

int EmulatedTerminal::background(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    return colour_index(cell.bg, false);
}

bool EmulatedTerminal::pen_is_plain() {
    // Taken before the write, which moves the cursor on.
    const VTermPos at{cursor_row(), cursor_column()};
    // The x stays on the screen, so compare the frame before calling this.
    feed("x");
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, at, &cell);
    return colour_index(cell.fg, true) == -1 && colour_index(cell.bg, false) == -1 &&
           cell.attrs.blink == 0;
}

}  // namespace torvelin::testing_support
