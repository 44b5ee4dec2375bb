/*
 * Turns bytes into coloured cells of the display's frame, keeping a 1-based cursor and scrolling
 * the text window. Printing calls such as write_text() run ensure_set_up() first, put the bytes
 * out, and end with place_cursor_mark(), which copies the cursor into the frame. Text reaches its
 * cells through put_glyph(), which handles the wrap, except on the quick path of text_output().
 * With standard output redirected, write_text() and write_byte() send their bytes to redirected_
 * instead, and column() reports its column.
 */
#include "runtime/screen/screen.hpp"

#include <algorithm>
#include <optional>

#include "runtime/common/control_bytes.hpp"
#include "runtime/common/run_time_error.hpp"
#include "runtime/screen/function_key_line.hpp"
#include "runtime/screen/redirected_output.hpp"

namespace torvelin::runtime {

namespace {

constexpr int screen_width = platform::Frame::width;
constexpr int screen_height = platform::Frame::height;
constexpr int window_bottom = screen_height - 1;  // the last row that printing writes
// A full row leaves the cursor at column 81 and the move waits for the next glyph, so filling the
// last cell of row 24 does not scroll yet.
constexpr int deferred_wrap = screen_width + 1;

// The control bytes that act rather than show: 07h, 09h-0Dh and 1Ch-1Fh. Every other byte,
// 00h-06h, 08h and 0Eh-1Bh included, is written as its glyph.
bool acts(std::uint8_t byte) {
    return byte == 0x07 || (byte >= 0x09 && byte <= 0x0D) || (byte >= 0x1C && byte <= 0x1F);
}

}  // namespace

// Members are initialised in the order of their declaration, so frame_ is bound before
// function_keys_ and cursor_ use it. The frame counts its cursor from 0, hence the + 1.
Screen::Screen(platform::Display& display, platform::StandardHandles& handles,
               PrinterOpener open_printer)
    : display_(display),
      frame_(display.frame()),
      printer_(std::move(open_printer)),
      redirected_(handles),
      function_keys_(frame_),
      console_(handles.output_is_console()),
      cursor_{frame_.cursor_row + 1, frame_.cursor_column + 1},
      start_shape_(frame_.cursor_shape) {}

platform::Cell& Screen::cell(int row, int column) {
    return frame_.at(row - 1, column - 1);
}

// The screen keeps what the system left on it; only a cursor on the function-key line is
// lifted into the text window, because printing never writes there.
void Screen::ensure_set_up() {
    if (set_up_) return;
    set_up_ = true;
    hide_cursor_mark();
    // Scrolling first leaves row 24 blank, so the lifted cursor overwrites no text. Its column is
    // kept.
    if (cursor_.row == screen_height) {
        scroll_window();
        cursor_.row = window_bottom;
    }
}

void Screen::blank_row(int row) {
    for (int column = 1; column <= screen_width; ++column) cell(row, column) = {blank, attribute_};
}

void Screen::scroll_window() {
    auto& cells = frame_.cells;
    // Cells 80 to 1919 (rows 2 to 24) land on 0 to 1839, and row 25 stays. A forward copy suits
    // this overlap, as the destination lies before the source.
    std::copy(cells.begin() + screen_width,
              cells.begin() + std::ptrdiff_t{window_bottom} * screen_width, cells.begin());
    blank_row(window_bottom);
    ++scrolls_;
}

void Screen::move_to_next_line() {
    cursor_.column = 1;
    // A cursor set to row 25 by move_cursor() is treated like one on row 24.
    if (cursor_.row >= window_bottom) {
        cursor_.row = window_bottom;
        scroll_window();
    } else {
        ++cursor_.row;
    }
}

void Screen::put_glyph(std::uint8_t byte) {
    if (cursor_.column == deferred_wrap) move_to_next_line();
    cell(cursor_.row, cursor_.column) = {byte, attribute_};
    ++cursor_.column;
}

void Screen::echo(std::uint8_t byte) {
    if (printer_echo_ && console_) printer_.write_byte(byte);
}

void Screen::clear_text_window() {
    for (int row = 1; row <= window_bottom; ++row) blank_row(row);
    cursor_ = {1, 1};
}

// Only the console shows the function-key line.
void Screen::draw_function_key_line() {
    if (console_) function_keys_.draw(attribute_);
}

void Screen::character_output(std::uint8_t byte) {
    if (console_) {
        display_output(byte);
    } else {
        redirected_.write_byte(byte);
    }
}

// Writes the text on the display, or sends it to a redirected standard output, one byte at
// a time unless it fits on the rest of the row with no control byte in it.
void Screen::text_output(const Text& text, bool on_display) {
    hide_cursor_mark();
    if (text.empty()) return;
    // Ten bytes from column 71 fit (70 + 10 = 80) and leave the cursor at 81. From column 81 no
    // text fits, so the wrap is left to put_glyph().
    const bool fits = cursor_.column - 1 + static_cast<int>(text.size()) <= screen_width;
    const bool plain = std::none_of(text.begin(), text.end(),
                                    [](char c) { return static_cast<std::uint8_t>(c) < blank; });
    // The quick path sends nothing to the printer, so it is closed while the echo is on.
    if (on_display && !(printer_echo_ && console_) && fits && plain) {
        platform::Cell* run = &cell(cursor_.row, cursor_.column);
        for (const char c : text) *run++ = {static_cast<std::uint8_t>(c), attribute_};
        cursor_.column += static_cast<int>(text.size());
        return;
    }
    for (const char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (on_display) {
            display_output(byte);
        } else {
            redirected_.write_byte(byte);
        }
    }
}

void Screen::display_output(std::uint8_t byte) {
    if (!acts(byte)) {
        put_glyph(byte);
        echo(byte);
        return;
    }
    switch (byte) {
        case 0x07:
            display_.bell();
            break;
        case 0x09:
            // At least one blank is written, up to the next column that is 1 more than a multiple
            // of 8: column 1 goes to 9, and 73 to 81, the deferred wrap. The printer gets the
            // blanks, not the tab.
            do {
                put_glyph(blank);
                echo(blank);
            } while ((cursor_.column - 1) % 8 != 0);
            break;
        // Either byte is a whole line end, so CR followed by LF moves down twice. From column 81
        // one of them moves down a single row, leaving no empty row after a full one.
        case 0x0A:
        case 0x0D:
            move_to_next_line();
            echo(carriage_return);
            break;
        case 0x0B:
            cursor_ = {1, 1};
            break;
        case 0x0C:
            clear_text_window();
            draw_function_key_line();
            break;
        case 0x1C:
            // Columns 80 and 81 both lead to column 1 of the next row. On row 24 the cursor stays,
            // as cursor movement does not scroll.
            if (cursor_.column < screen_width) {
                ++cursor_.column;
            } else if (cursor_.row < window_bottom) {
                cursor_ = {cursor_.row + 1, 1};
            }
            break;
        case 0x1D:
            if (cursor_.column > 1) {
                --cursor_.column;
            } else if (cursor_.row > 1) {
                cursor_ = {cursor_.row - 1, screen_width};
            }
            break;
        case 0x1E:
            if (cursor_.row > 1) --cursor_.row;
            break;
        case 0x1F:
            if (cursor_.row < window_bottom) ++cursor_.row;
            break;
    }
}

// The frame's cursor follows the service's, shown or not, so that a terminal with fewer rows
// than the screen knows which part of it to show.
void Screen::place_cursor_mark() {
    frame_.cursor_row = cursor_.row - 1;
    frame_.cursor_column = std::min(cursor_.column, screen_width) - 1;
}

void Screen::clear_screen(std::int16_t mode) {
    // Checked before anything is touched, so a refused mode changes nothing on the screen.
    if (mode < -1 || mode > 2) raise_error(Error::illegal_function_call);
    ensure_set_up();
    hide_cursor_mark();
    switch (mode) {
        case -1:
        case 0:
            clear_text_window();
            draw_function_key_line();
            break;
        // Unlike -1 and 0, this leaves row 25 as it is, so a toggled function-key line does not
        // show yet.
        case 2:
            clear_text_window();
            break;
        default:  // 1: nothing in a text mode
            break;
    }
    place_cursor_mark();
    display_.frame_changed();
}

// The argument list of set colour: the count of words that follow, then per position a
// presence word and, for a given argument, its value. Nothing is stored unless the whole
// list is sound.
void Screen::set_colour(std::span<const std::int16_t> arguments) {
    ensure_set_up();
    // The sign is tested before the cast: -1 would become the largest size_t, and adding 1 would
    // wrap it to 0 and pass the length test.
    if (arguments.empty() || arguments[0] < 0 ||
        static_cast<std::size_t>(arguments[0]) + 1 > arguments.size()) {
        raise_error(Error::illegal_function_call);
    }
    const auto words = arguments.subspan(1, static_cast<std::size_t>(arguments[0]));
    constexpr int limits[] = {31, 15, 15};
    std::optional<int> given[3];
    std::size_t next = 0;
    // For the list 3, 0, 1, 4 the words are 0, 1, 4: no foreground, then a background of 4, and
    // the loop ends with the border not given. Words left over after three positions are an error.
    for (int position = 0; position < 3 && next < words.size(); ++position) {
        if (words[next++] == 0) continue;
        if (next == words.size()) raise_error(Error::illegal_function_call);
        const int value = words[next++];
        if (value < 0 || value > limits[position]) raise_error(Error::illegal_function_call);
        given[position] = value;
    }
    if (next < words.size()) raise_error(Error::illegal_function_call);
    if (!given[0] && !given[1] && !given[2]) raise_error(Error::illegal_function_call);
    foreground_ = given[0].value_or(foreground_);
    background_ = given[1].value_or(background_);
    border_ = given[2].value_or(border_);
    // Foreground 7 on background 4 gives 47h. A foreground of 16 or more sets the top bit, so 23
    // on 0 gives 87h. Only the low three bits of the background count here: 12 shows as 4.
    attribute_ = static_cast<std::uint8_t>((foreground_ >= 16 ? 0x80 : 0) + (background_ & 7) * 16 +
                                           (foreground_ & 15));
}

int Screen::column() const {
    // In the deferred wrap state this is 81, which leaves OutputChannel's fit rule no room (80 -
    // 81 + 1 = 0).
    return console_ ? cursor_.column : redirected_.column();
}

int Screen::width() const {
    return screen_width;
}

void Screen::write_text(const Text& text) {
    ensure_set_up();
    text_output(text, console_);
    place_cursor_mark();
    if (console_) display_.frame_changed();
}

void Screen::write_byte(std::uint8_t byte) {
    ensure_set_up();
    hide_cursor_mark();
    character_output(byte);
    place_cursor_mark();
    if (console_) display_.frame_changed();
}

void Screen::write_text_on_display(const Text& text) {
    ensure_set_up();
    text_output(text, true);
    place_cursor_mark();
    display_.frame_changed();
}

void Screen::write_byte_on_display(std::uint8_t byte) {
    ensure_set_up();
    hide_cursor_mark();
    display_output(byte);
    place_cursor_mark();
    display_.frame_changed();
}

void Screen::line_end() {
    write_byte(carriage_return);
}

CursorPosition Screen::cursor() const {
    return cursor_;
}

// The position is stored unchecked and later indexes the frame through cell(), so it must lie
// within rows 1-25 and columns 1-81.
void Screen::move_cursor(CursorPosition position) {
    cursor_ = position;
    place_cursor_mark();
}

bool Screen::output_is_console() const {
    return console_;
}

void Screen::echo_glyph(std::uint8_t byte) {
    ensure_set_up();
    put_glyph(byte);
    place_cursor_mark();
}

void Screen::display_line_end() {
    ensure_set_up();
    move_to_next_line();
    place_cursor_mark();
}

void Screen::redirected_output(std::uint8_t byte) {
    redirected_.write_byte(byte);
}

void Screen::printer_output(std::uint8_t byte) {
    echo(byte);
}

std::uint64_t Screen::scroll_count() const {
    return scrolls_;
}

void Screen::show_cursor_mark(platform::CursorShape shape) {
    place_cursor_mark();
    frame_.cursor_shape = shape;
    frame_.cursor_visible = true;
}

void Screen::hide_cursor_mark() {
    frame_.cursor_visible = false;
}

bool Screen::function_key_line_shown() const {
    return function_keys_.shown();
}

void Screen::toggle_function_key_line() {
    function_keys_.toggle();
}

bool Screen::printer_echo() const {
    return printer_echo_;
}

void Screen::toggle_printer_echo() {
    printer_echo_ = !printer_echo_;
}

void Screen::restore_state() {
    if (!set_up_) return;
    function_keys_.take_down(attribute_);
    show_cursor_mark(start_shape_);
}

}  // namespace torvelin::runtime
