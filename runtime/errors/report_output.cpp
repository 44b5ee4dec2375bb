#include "runtime/errors/report_output.hpp"

#include <algorithm>

#include "runtime/common/control_bytes.hpp"

namespace torvelin::runtime {
namespace {

using platform::Frame;

// The screen service prints in rows 1 to 24; row 25 is its function-key line.
constexpr int last_text_window_row = Frame::height - 1;

}  // namespace

ReportOutput::ReportOutput(platform::Display& display, platform::StandardHandles& handles,
                           CursorRecord& screen_cursor)
    : display_(display), handles_(handles), screen_cursor_(screen_cursor) {}

void ReportOutput::write_byte(std::uint8_t byte) {
    if (handles_.output_is_console()) {
        to_console(byte);
    } else {
        handles_.write_output_byte(byte);
        if (byte == line_feed) follow_line_end();
    }
}

void ReportOutput::write_text(const Text& text) {
    for (char c : text) write_byte(static_cast<std::uint8_t>(c));
}

void ReportOutput::line_end() {
    write_byte(carriage_return);
    write_byte(line_feed);
}

void ReportOutput::bell() {
    if (handles_.output_is_console()) {
        display_.bell();
    } else {
        handles_.write_output_byte(runtime::bell);
    }
}

void ReportOutput::present() {
    if (handles_.output_is_console()) display_.present();
}

void ReportOutput::to_console(std::uint8_t byte) {
    take_screen_cursor();
    Frame& frame = display_.frame();
    // The reports print as the screen does, with the cursor mark hidden, whatever showed it last
    // (an editor stopped by Break leaves it shown): the key wait always shows no cursor.
    frame.cursor_visible = false;
    switch (byte) {
        case runtime::bell:
            display_.bell();
            break;
        case backspace:
            column_ = std::max(column_ - 1, 0);
            break;
        case line_feed:
            next_row();
            follow_line_end();
            break;
        case carriage_return:
            column_ = 0;
            break;
        default:
            frame.at(row_, column_).character = byte;
            if (++column_ == Frame::width) {
                column_ = 0;
                next_row();
            }
            break;
    }
    frame.cursor_row = row_;
    frame.cursor_column = column_;
}

void ReportOutput::take_screen_cursor() {
    const CursorPosition screen = screen_cursor_.cursor();
    if (screen_cursor_seen_ == screen) return;
    screen_cursor_seen_ = screen;
    row_ = std::clamp(screen.row, 1, Frame::height) - 1;
    column_ = std::clamp(screen.column, 1, Frame::width + 1) - 1;
    // The screen's deferred wrap state: the console has no column past the last and has
    // already wrapped.
    if (column_ == Frame::width) {
        column_ = 0;
        next_row();
    }
}

void ReportOutput::next_row() {
    if (row_ < Frame::height - 1) {
        ++row_;
        return;
    }
    // The whole screen moves up; the new bottom row is blank in the attribute of the cell the
    // cursor stood on, as the console blanks it.
    Frame& frame = display_.frame();
    const std::uint8_t attribute = frame.at(row_, column_).attribute;
    std::copy(frame.cells.begin() + Frame::width, frame.cells.end(), frame.cells.begin());
    for (int column = 0; column < Frame::width; ++column) {
        frame.at(row_, column) = platform::Cell{0x20, attribute};
    }
}

void ReportOutput::follow_line_end() {
    const CursorPosition screen = screen_cursor_.cursor();
    const CursorPosition moved{std::min(screen.row + 1, last_text_window_row), 1};
    screen_cursor_.move_cursor(moved);
    screen_cursor_seen_ = screen_cursor_.cursor();
}

}  // namespace torvelin::runtime
