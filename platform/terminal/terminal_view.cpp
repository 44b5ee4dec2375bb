#include "platform/terminal/terminal_view.hpp"

#include <algorithm>
#include <cstddef>

namespace torvelin::platform {

int first_row_in_view(const Frame& frame, int terminal_rows) {
    if (terminal_rows <= 0 || terminal_rows >= Frame::height) return 0;
    const int cursor_row = std::clamp(frame.cursor_row, 0, Frame::height - 1);
    return std::max(0, cursor_row - terminal_rows + 1);
}

const Frame& frame_in_view(const Frame& frame, int terminal_rows, Frame& view) {
    const int top = first_row_in_view(frame, terminal_rows);
    if (top == 0) return frame;
    const auto first = frame.cells.begin() + std::ptrdiff_t{top} * Frame::width;
    const auto rest = std::copy(first, frame.cells.end(), view.cells.begin());
    std::fill(rest, view.cells.end(), Cell{});
    view.cursor_row = frame.cursor_row - top;
    view.cursor_column = frame.cursor_column;
    view.cursor_visible = frame.cursor_visible;
    view.cursor_shape = frame.cursor_shape;
    return view;
}

}  // namespace torvelin::platform
