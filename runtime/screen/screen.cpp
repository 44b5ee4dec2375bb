#include "runtime/screen/screen.hpp"

#include <algorithm>
#include <optional>

#include "runtime/run_time_error.hpp"
#include "runtime/screen/function_key_line.hpp"
#include "runtime/screen/redirected_output.hpp"

namespace torvelin::runtime {

namespace {

constexpr int screen_width = platform::Frame::width;
constexpr int screen_height = platform::Frame::height;
constexpr int window_bottom = screen_height - 1;  // the last row that printing writes
constexpr int deferred_wrap = screen_width + 1;

constexpr std::uint8_t blank = 0x20;
constexpr std::uint8_t carriage_return = 0x0D;

// The control bytes that act rather than show: 07h, 09h-0Dh and 1Ch-1Fh. Every other byte,
// 00h-06h, 08h and 0Eh-1Bh included, is written as its glyph.
bool acts(std::uint8_t byte) {
    return byte == 0x07 || (byte >= 0x09 && byte <= 0x0D) || (byte >= 0x1C && byte <= 0x1F);
}

}  // namespace

struct Screen::State {
    platform::Display& display;
    // The display's cells: looked up once, as every byte printed lands there.
    platform::Frame& frame;
    PrinterEchoLine printer;
    RedirectedOutput redirected;
    FunctionKeyLine function_keys;

    const bool console;  // standard output is the console, decided once
    CursorPosition cursor;
    const platform::CursorShape start_shape;
    bool set_up = false;  // a screen operation has run since start-up

    int foreground = 7;
    int background = 0;
    int border = 0;  // kept as the colour statement sets it; the host has no border to show it
    std::uint8_t attribute = 0x07;

    bool printer_echo = false;
    std::uint64_t scrolls = 0;

    State(platform::Display& d, platform::StandardHandles& h, PrinterOpener opener)
        : display(d),
          frame(d.frame()),
          printer(std::move(opener)),
          redirected(h),
          function_keys(frame),
          console(h.output_is_console()),
          cursor{frame.cursor_row + 1, frame.cursor_column + 1},
          start_shape(frame.cursor_shape) {}

    platform::Cell& cell(int row, int column) { return frame.at(row - 1, column - 1); }

    // The screen keeps what the system left on it; only a cursor on the function-key line is
    // lifted into the text window, because printing never writes there.
    void ensure_set_up() {
        if (set_up) return;
        set_up = true;
        hide_cursor_mark();
        if (cursor.row == screen_height) {
            scroll_window();
            cursor.row = window_bottom;
        }
    }

    void blank_row(int row) {
        for (int column = 1; column <= screen_width; ++column)
            cell(row, column) = {blank, attribute};
    }

    void scroll_window() {
        auto& cells = frame.cells;
        std::copy(cells.begin() + screen_width,
                  cells.begin() + std::ptrdiff_t{window_bottom} * screen_width, cells.begin());
        blank_row(window_bottom);
        ++scrolls;
    }

    void display_line_end() {
        cursor.column = 1;
        if (cursor.row >= window_bottom) {
            cursor.row = window_bottom;
            scroll_window();
        } else {
            ++cursor.row;
        }
    }

    void put_glyph(std::uint8_t byte) {
        if (cursor.column == deferred_wrap) display_line_end();
        cell(cursor.row, cursor.column) = {byte, attribute};
        ++cursor.column;
    }

    void echo(std::uint8_t byte) {
        if (printer_echo && console) printer.write_byte(byte);
    }

    void redirected_output(std::uint8_t byte) { redirected.write_byte(byte); }

    void clear_text_window() {
        for (int row = 1; row <= window_bottom; ++row) blank_row(row);
        cursor = {1, 1};
    }

    // Only the console shows the function-key line.
    void draw_function_key_line() {
        if (console) function_keys.draw(attribute);
    }

    void character_output(std::uint8_t byte) {
        if (console) {
            display_output(byte);
        } else {
            redirected_output(byte);
        }
    }

    // Writes the text on the display, or sends it to a redirected standard output, one byte at
    // a time unless it fits on the rest of the row with no control byte in it.
    void text_output(const Text& text, bool on_display) {
        hide_cursor_mark();
        if (text.empty()) return;
        const bool fits = cursor.column - 1 + static_cast<int>(text.size()) <= screen_width;
        const bool plain = std::none_of(
            text.begin(), text.end(), [](char c) { return static_cast<std::uint8_t>(c) < blank; });
        if (on_display && !(printer_echo && console) && fits && plain) {
            platform::Cell* run = &cell(cursor.row, cursor.column);
            for (const char c : text) *run++ = {static_cast<std::uint8_t>(c), attribute};
            cursor.column += static_cast<int>(text.size());
            return;
        }
        for (const char c : text) {
            const auto byte = static_cast<std::uint8_t>(c);
            if (on_display) {
                display_output(byte);
            } else {
                redirected_output(byte);
            }
        }
    }

    void hide_cursor_mark() { frame.cursor_visible = false; }

    void display_output(std::uint8_t byte) {
        if (!acts(byte)) {
            put_glyph(byte);
            echo(byte);
            return;
        }
        switch (byte) {
            case 0x07:
                display.bell();
                break;
            case 0x09:
                do {
                    put_glyph(blank);
                    echo(blank);
                } while ((cursor.column - 1) % 8 != 0);
                break;
            case 0x0A:
            case 0x0D:
                display_line_end();
                echo(carriage_return);
                break;
            case 0x0B:
                cursor = {1, 1};
                break;
            case 0x0C:
                clear_text_window();
                draw_function_key_line();
                break;
            case 0x1C:
                if (cursor.column < screen_width) {
                    ++cursor.column;
                } else if (cursor.row < window_bottom) {
                    cursor = {cursor.row + 1, 1};
                }
                break;
            case 0x1D:
                if (cursor.column > 1) {
                    --cursor.column;
                } else if (cursor.row > 1) {
                    cursor = {cursor.row - 1, screen_width};
                }
                break;
            case 0x1E:
                if (cursor.row > 1) --cursor.row;
                break;
            case 0x1F:
                if (cursor.row < window_bottom) ++cursor.row;
                break;
        }
    }

    // The argument list of set colour: the count of words that follow, then per position a
    // presence word and, for a given argument, its value. Nothing is stored unless the whole
    // list is sound.
    void set_colour(std::span<const std::int16_t> arguments) {
        if (arguments.empty() || arguments[0] < 0 ||
            static_cast<std::size_t>(arguments[0]) + 1 > arguments.size()) {
            raise_error(Error::illegal_function_call);
        }
        const auto words = arguments.subspan(1, static_cast<std::size_t>(arguments[0]));
        constexpr int limits[] = {31, 15, 15};
        std::optional<int> given[3];
        std::size_t next = 0;
        for (int position = 0; position < 3 && next < words.size(); ++position) {
            if (words[next++] == 0) continue;
            if (next == words.size()) raise_error(Error::illegal_function_call);
            const int value = words[next++];
            if (value < 0 || value > limits[position]) raise_error(Error::illegal_function_call);
            given[position] = value;
        }
        if (next < words.size()) raise_error(Error::illegal_function_call);
        if (!given[0] && !given[1] && !given[2]) raise_error(Error::illegal_function_call);
        foreground = given[0].value_or(foreground);
        background = given[1].value_or(background);
        border = given[2].value_or(border);
        attribute = static_cast<std::uint8_t>((foreground >= 16 ? 0x80 : 0) +
                                              (background & 7) * 16 + (foreground & 15));
    }

    // The frame's cursor follows the service's, shown or not, so that a terminal with fewer rows
    // than the screen knows which part of it to show.
    void place_cursor_mark() {
        frame.cursor_row = cursor.row - 1;
        frame.cursor_column = std::min(cursor.column, screen_width) - 1;
    }
};

Screen::Screen(platform::Display& display, platform::StandardHandles& handles,
               PrinterOpener open_printer)
    : state_(std::make_unique<State>(display, handles, std::move(open_printer))) {}

Screen::~Screen() = default;

void Screen::clear_screen(std::int16_t mode) {
    if (mode < -1 || mode > 2) raise_error(Error::illegal_function_call);
    state_->ensure_set_up();
    state_->hide_cursor_mark();
    switch (mode) {
        case -1:
        case 0:
            state_->clear_text_window();
            state_->draw_function_key_line();
            break;
        case 2:
            state_->clear_text_window();
            break;
        default:  // 1: nothing in a text mode
            break;
    }
    state_->place_cursor_mark();
}

void Screen::set_colour(std::span<const std::int16_t> arguments) {
    state_->ensure_set_up();
    state_->set_colour(arguments);
}

int Screen::column() const {
    return state_->console ? state_->cursor.column : state_->redirected.column();
}

int Screen::width() const {
    return screen_width;
}

void Screen::write_text(const Text& text) {
    state_->ensure_set_up();
    state_->text_output(text, state_->console);
    state_->place_cursor_mark();
    if (state_->console) state_->display.frame_changed();
}

void Screen::write_byte(std::uint8_t byte) {
    state_->ensure_set_up();
    state_->hide_cursor_mark();
    state_->character_output(byte);
    state_->place_cursor_mark();
    if (state_->console) state_->display.frame_changed();
}

void Screen::write_text_on_display(const Text& text) {
    state_->ensure_set_up();
    state_->text_output(text, true);
    state_->place_cursor_mark();
    state_->display.frame_changed();
}

void Screen::write_byte_on_display(std::uint8_t byte) {
    state_->ensure_set_up();
    state_->hide_cursor_mark();
    state_->display_output(byte);
    state_->place_cursor_mark();
    state_->display.frame_changed();
}

void Screen::line_end() {
    write_byte(carriage_return);
}

CursorPosition Screen::cursor() const {
    return state_->cursor;
}

void Screen::move_cursor(CursorPosition position) {
    state_->cursor = position;
    state_->place_cursor_mark();
}

std::uint8_t Screen::attribute() const {
    return state_->attribute;
}

bool Screen::output_is_console() const {
    return state_->console;
}

void Screen::echo_glyph(std::uint8_t byte) {
    state_->ensure_set_up();
    state_->put_glyph(byte);
    state_->place_cursor_mark();
}

void Screen::display_line_end() {
    state_->ensure_set_up();
    state_->display_line_end();
    state_->place_cursor_mark();
}

void Screen::redirected_output(std::uint8_t byte) {
    state_->redirected_output(byte);
}

void Screen::printer_output(std::uint8_t byte) {
    state_->echo(byte);
}

std::uint64_t Screen::scroll_count() const {
    return state_->scrolls;
}

void Screen::show_cursor_mark(platform::CursorShape shape) {
    state_->place_cursor_mark();
    auto& frame = state_->frame;
    frame.cursor_shape = shape;
    frame.cursor_visible = true;
}

void Screen::hide_cursor_mark() {
    state_->hide_cursor_mark();
}

bool Screen::function_key_line_shown() const {
    return state_->function_keys.shown();
}

void Screen::toggle_function_key_line() {
    state_->function_keys.toggle();
}

bool Screen::printer_echo() const {
    return state_->printer_echo;
}

void Screen::toggle_printer_echo() {
    state_->printer_echo = !state_->printer_echo;
}

void Screen::restore_state() {
    State& s = *state_;
    if (!s.set_up) return;
    s.function_keys.take_down(s.attribute);
    show_cursor_mark(s.start_shape);
}

}  // namespace torvelin::runtime
