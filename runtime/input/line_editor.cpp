#include "runtime/input/line_editor.hpp"

#include <algorithm>
#include <utility>

#include "runtime/common/control_bytes.hpp"
#include "runtime/common/run_time_error.hpp"

namespace torvelin::runtime {

namespace {

constexpr int deferred_wrap_column = platform::Frame::width + 1;

// Control codes of the editor, by the key that usually sends them.
namespace code {
constexpr std::uint8_t word_left = 0x02;
constexpr std::uint8_t break_key = 0x03;
constexpr std::uint8_t erase_to_end = 0x05;
constexpr std::uint8_t word_right = 0x06;
constexpr std::uint8_t backspace = 0x08;
constexpr std::uint8_t tab = 0x09;
constexpr std::uint8_t line_feed = 0x0A;
constexpr std::uint8_t home = 0x0B;
constexpr std::uint8_t enter = 0x0D;
constexpr std::uint8_t end = 0x0E;
constexpr std::uint8_t insert = 0x12;
constexpr std::uint8_t function_key_line = 0x14;
constexpr std::uint8_t erase_line = 0x15;
constexpr std::uint8_t right = 0x1C;
constexpr std::uint8_t left = 0x1D;
constexpr std::uint8_t del = 0x7F;
}  // namespace code

// The Ctrl letters that have no editing action type their control byte into the line, where
// it shows as its glyph.
bool is_character(std::uint8_t byte) {
    switch (byte) {
        case 0x01:
        case 0x04:
        case 0x0F:
        case 0x10:
        case 0x11:
        case 0x13:
        case 0x16:
        case 0x17:
        case 0x18:
        case 0x19:
        case 0x1A:
            return true;
        default:
            return byte >= 0x20 && byte != code::del;
    }
}

// Words are runs of ASCII letters and digits; accented letters separate words.
bool is_word_character(std::uint8_t byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= 'a' && byte <= 'z');
}

// The cursor moves, the erasures, Enter, break and Ctrl+J switch insert mode off before they act,
// even when they change nothing else.
bool ends_insert_mode(std::uint8_t code) {
    switch (code) {
        case code::word_left:
        case code::break_key:
        case code::erase_to_end:
        case code::word_right:
        case code::line_feed:
        case code::home:
        case code::enter:
        case code::end:
        case code::erase_line:
        case code::right:
        case code::left:
            return true;
        default:
            return false;
    }
}

std::uint8_t byte_at(const Text& text, std::size_t index) {
    return static_cast<std::uint8_t>(text[index]);
}

}  // namespace

LineEditor::LineEditor(Screen& screen, KeySource& keys, KeyboardEventCheck& events,
                       std::function<void()> ring_bell, bool input_is_console)
    : screen_(screen),
      keys_(keys),
      events_(events),
      ring_bell_(std::move(ring_bell)),
      // With both standard handles redirected nobody watches the display: the line is echoed
      // nowhere, and only the accepted line reaches standard output.
      echo_(input_is_console || screen.output_is_console()) {}

Text LineEditor::edit() {
    line_.clear();
    pending_.clear();
    cursor_ = 0;
    insert_ = false;
    start_on_screen();

    for (;;) {
        if (!pending_.empty() && !keys_.key_waiting()) enter_pending();
        const KeyCode key = next_key();
        switch (key.kind) {
            case KeyCode::Kind::ignored:
                break;
            case KeyCode::Kind::function_key:
                enter_pending();
                break;
            case KeyCode::Kind::beep:
                enter_pending();
                beep();
                break;
            case KeyCode::Kind::byte:
                if (is_character(key.value)) {
                    type(key.value);
                } else {
                    enter_pending();
                    if (act(key.value)) {
                        accept();
                        return line_;
                    }
                }
                break;
        }
    }
}

KeyCode LineEditor::next_key() {
    while (!keys_.key_waiting()) {
        // Break, pause and the printer-echo key act here as they do between statements. The
        // terminal's Break key is Ctrl+C, which at an input ends the line as the break code
        // does: "*Rupture*" follows the typed text, wherever the cursor stood. A break from
        // outside leaves the report where the cursor is shown.
        try {
            events_.check();
        } catch (const BreakStop& stop) {
            enter_pending();
            if (stop.typed_at_the_keyboard) cursor_ = line_.size();
            show_cursor();
            throw;
        }
        if (echo_ && !mark_shown_) {
            screen_.show_cursor_mark(insert_ ? platform::CursorShape::block
                                             : platform::CursorShape::underline);
            mark_shown_ = true;
        }
        keys_.wait();
    }
    if (mark_shown_) {
        screen_.hide_cursor_mark();
        mark_shown_ = false;
    }
    return keys_.read_key();
}

void LineEditor::type(std::uint8_t character) {
    if (pending_.size() == max_group_length) enter_pending();
    pending_.push_back(static_cast<char>(character));
}

void LineEditor::enter_pending() {
    if (pending_.empty()) return;
    const std::size_t group = pending_.size();
    const std::size_t old_length = line_.size();
    const std::size_t new_length =
        insert_ ? old_length + group : std::max(old_length, cursor_ + group);
    if (new_length > max_line_length) {
        pending_.clear();
        beep();
        return;
    }
    if (insert_) {
        line_.insert(cursor_, pending_);
    } else {
        line_.replace(cursor_, std::min(group, old_length - cursor_), pending_);
    }
    pending_.clear();
    const std::size_t first_changed = cursor_;
    cursor_ += group;
    show_from(first_changed, old_length);
}

bool LineEditor::act(std::uint8_t code) {
    if (ends_insert_mode(code)) insert_ = false;
    const std::size_t length = line_.size();
    switch (code) {
        case code::word_left:
            while (cursor_ > 0 && !is_word_character(byte_at(line_, cursor_ - 1))) --cursor_;
            while (cursor_ > 0 && is_word_character(byte_at(line_, cursor_ - 1))) --cursor_;
            show_cursor();
            return false;
        case code::word_right:
            while (cursor_ < length && is_word_character(byte_at(line_, cursor_))) ++cursor_;
            while (cursor_ < length && !is_word_character(byte_at(line_, cursor_))) ++cursor_;
            show_cursor();
            return false;
        case code::break_key:
            cursor_ = length;
            show_cursor();
            throw BreakStop{};
        case code::erase_to_end:
            erase(cursor_, length - cursor_);
            return false;
        case code::home:
            cursor_ = 0;
            show_cursor();
            return false;
        case code::end:
            cursor_ = length;
            show_cursor();
            return false;
        case code::erase_line:
            cursor_ = 0;
            erase(0, length);
            return false;
        case code::right:
            if (cursor_ < length) {
                ++cursor_;
                show_cursor();
            } else {
                type(blank);
            }
            return false;
        case code::left:
            if (cursor_ > 0) {
                --cursor_;
                show_cursor();
            }
            return false;
        case code::backspace:
            if (cursor_ > 0) {
                --cursor_;
                erase(cursor_, 1);
            } else if (length > 0) {
                erase(0, 1);
            }
            return false;
        case code::del:
            if (cursor_ < length) erase(cursor_, 1);
            return false;
        case code::tab:
            for (std::size_t n = 8 - cursor_ % 8; n > 0; --n) type(blank);
            return false;
        case code::insert:
            insert_ = !insert_;
            return false;
        case code::function_key_line:
            screen_.toggle_function_key_line();
            return false;
        case code::line_feed:
            return false;
        case code::enter:
            return true;
        default:
            // 00h, Ctrl+G, Ctrl+L, Ctrl+Home, Ctrl+PgDn, Up, Down, Ctrl+^, Ctrl+_.
            beep();
            return false;
    }
}

void LineEditor::erase(std::size_t from, std::size_t count) {
    if (count == 0) {
        show_cursor();
        return;
    }
    const std::size_t old_length = line_.size();
    line_.erase(from, count);
    show_from(from, old_length);
}

void LineEditor::beep() {
    ring_bell_();
}

void LineEditor::accept() {
    // The echo never reaches standard output or the printer: they get the accepted line once,
    // whole, whatever the cursor position. The line end that follows is the caller's.
    if (!screen_.output_is_console()) {
        for (const char byte : line_) screen_.redirected_output(static_cast<std::uint8_t>(byte));
    } else if (screen_.printer_echo()) {
        for (const char byte : line_) screen_.printer_output(static_cast<std::uint8_t>(byte));
    }
}

void LineEditor::start_on_screen() {
    if (!echo_) return;
    // A prompt that ended on the last column leaves the cursor past it; the line starts on the
    // next row, which is made to exist (scrolled in) by writing the blank under the cursor.
    if (screen_.cursor().column == deferred_wrap_column) {
        screen_.echo_glyph(blank);
        const CursorPosition after = screen_.cursor();
        screen_.move_cursor({after.row, 1});
    }
    const CursorPosition start = screen_.cursor();
    origin_ = {start.row, start.column};
    scrolls_seen_ = screen_.scroll_count();
}

LineEditor::Place LineEditor::place_of(std::size_t index) const {
    const int offset = origin_.column - 1 + static_cast<int>(index);
    return {origin_.row + offset / platform::Frame::width, offset % platform::Frame::width + 1};
}

void LineEditor::follow_scrolls() {
    const std::uint64_t scrolls = screen_.scroll_count();
    origin_.row -= static_cast<int>(scrolls - scrolls_seen_);
    scrolls_seen_ = scrolls;
}

// Rewrites the line from the first changed position and blanks what it no longer covers; the
// cells before the change are left alone, so typing at the end writes one cell.
void LineEditor::show_from(std::size_t first_changed, std::size_t old_length) {
    if (!echo_) return;
    const std::size_t length = line_.size();
    const std::size_t last = std::max(length, old_length);
    if (first_changed < last) {
        // Placed once: each echo moves on by itself, wrapping and scrolling like any text.
        write_cell_at(first_changed,
                      first_changed < length ? byte_at(line_, first_changed) : blank);
        for (std::size_t index = first_changed + 1; index < last; ++index) {
            screen_.echo_glyph(index < length ? byte_at(line_, index) : blank);
        }
        follow_scrolls();
    }
    show_cursor();
}

// A position at column 1 is reached from the deferred wrap of the row above, so the screen
// moves to the next row, and scrolls the text window when that row is below it, exactly as
// running text does.
void LineEditor::write_cell_at(std::size_t index, std::uint8_t character) {
    const Place place = place_of(index);
    if (index > 0 && place.column == 1) {
        screen_.move_cursor({place.row - 1, deferred_wrap_column});
    } else {
        screen_.move_cursor({place.row, place.column});
    }
    screen_.echo_glyph(character);
    follow_scrolls();
}

void LineEditor::show_cursor() {
    if (!echo_) return;
    Place place = place_of(cursor_);
    // The cursor never rests past the last column: the character under it (a blank at the
    // end of the line) is written at column 1 of the next row, so that row exists, and the
    // cursor goes there.
    if (cursor_ > 0 && place.column == 1) {
        write_cell_at(cursor_, cursor_ < line_.size() ? byte_at(line_, cursor_) : blank);
        place = place_of(cursor_);
    }
    screen_.move_cursor({place.row, place.column});
}

}  // namespace torvelin::runtime
