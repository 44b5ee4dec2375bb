#pragma once

// A real terminal emulator (libvterm) that reads what the renderer writes, and the check that it
// shows a frame cell for cell.

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/display.hpp"
#include "platform/terminal/renderer.hpp"

struct VTerm;
struct VTermScreen;

namespace torvelin::testing_support {

class EmulatedTerminal {
public:
    explicit EmulatedTerminal(platform::TerminalSize size);
    ~EmulatedTerminal();
    EmulatedTerminal(const EmulatedTerminal&) = delete;
    EmulatedTerminal& operator=(const EmulatedTerminal&) = delete;

    void feed(const std::string& bytes);
    // The emulator's window changes size; it keeps what it can of its contents.
    void resize(platform::TerminalSize size);

    // Every cell of the frame that fits shows its glyph, colours and blink; the cells beyond the
    // frame are blank, in the default background or black; the cursor mark is where the frame has
    // it, in its shape and blinking (unless the terminal has no cursor shapes), or hidden when the
    // frame hides it or it does not fit. Bold shows the eight dim colours bright, as on the
    // terminals that have no others.
    ::testing::AssertionResult shows(const platform::Frame& frame,
                                     bool with_cursor_shape = true) const;

    // Row 0-based as UTF-8, trailing blanks removed.
    std::string row_text(int row) const;
    int cursor_row() const;
    int cursor_column() const;
    bool cursor_visible() const { return cursor_visible_; }
    // The foreground of a cell: the palette index, -1 for the default colour.
    int foreground(int row, int column) const;
    int background(int row, int column) const;  // likewise
    // The default colours on a cell written at the cursor now (the pen is reset).
    bool pen_is_plain();

    // Lines pushed off the top since the start or the last resize.
    int scrolled_lines() const { return scrolled_lines_; }
    bool used_alternate_screen() const { return used_alternate_screen_; }

    // Property and scroll-back callbacks of the emulator.
    void set_property(int property, int value);
    void line_scrolled_off() { ++scrolled_lines_; }

private:
    VTerm* vterm_;
    VTermScreen* screen_;
    platform::TerminalSize size_;
    bool cursor_visible_ = true;
    bool cursor_blinks_ = true;
    int cursor_shape_ = 0;
    int scrolled_lines_ = 0;
    bool used_alternate_screen_ = false;
};

}  // namespace torvelin::testing_support
