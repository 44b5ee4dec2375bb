/*
 * Works out which part of the screen a smaller terminal shows and, when that part starts below or
 * right of the top-left cell, copies it into the caller's buffer. Rows and columns follow one
 * rule, applied separately.
 */
#include "platform/terminal/terminal_view.hpp"

#include <algorithm>

namespace torvelin::platform {

namespace {

// With the cursor on row 24 of 25 and 24 terminal rows, 24 - 24 + 1 gives 1. A size of zero or
// less counts as unknown and gives 0.
int first_in_view(int cursor, int screen_length, int terminal_length) {
    if (terminal_length <= 0 || terminal_length >= screen_length) return 0;
    return std::max(0, std::clamp(cursor, 0, screen_length - 1) - terminal_length + 1);
}

}  // namespace

int first_row_in_view(const Frame& frame, int terminal_rows) {
    return first_in_view(frame.cursor_row, Frame::height, terminal_rows);
}

int first_column_in_view(const Frame& frame, int terminal_columns) {
    return first_in_view(frame.cursor_column, Frame::width, terminal_columns);
}

const Frame& frame_in_view(const Frame& frame, TerminalSize size, Frame& view) {
    const int top = first_row_in_view(frame, size.rows);
    const int left = first_column_in_view(frame, size.columns);
    if (top == 0 && left == 0) return frame;
    for (int row = 0; row < Frame::height; ++row) {
        for (int column = 0; column < Frame::width; ++column) {
            // With top at 1, view row 24 would read frame row 25, past the end, so it becomes a
            // blank cell.
            const bool in_view = row + top < Frame::height && column + left < Frame::width;
            view.at(row, column) = in_view ? frame.at(row + top, column + left) : Cell{};
        }
    }
    view.cursor_row = frame.cursor_row - top;
    view.cursor_column = frame.cursor_column - left;
    view.cursor_visible = frame.cursor_visible;
    view.cursor_shape = frame.cursor_shape;
    return view;
}

}  // namespace torvelin::platform
