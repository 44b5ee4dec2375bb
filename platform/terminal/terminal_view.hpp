#pragma once

#include "platform/terminal/display.hpp"
#include "platform/terminal/renderer.hpp"

namespace torvelin::platform {

// A terminal smaller than the screen shows the part that holds the cursor, shown or not: the
// top rows while the cursor is among them, else the rows that end with the cursor's (on 24 rows,
// rows 2 to 25 once the key wait writes on row 25); likewise the left columns while the cursor is
// among them, else the columns that end with the cursor's, so that typed text stays in sight.
// The first screen row and column in view.
int first_row_in_view(const Frame& frame, int terminal_rows);
int first_column_in_view(const Frame& frame, int terminal_columns);

// What such a terminal shows of `frame`: the frame itself when its top-left cell is in view, else
// `view` filled with the cells in view moved to the top left, the cursor with them.
const Frame& frame_in_view(const Frame& frame, TerminalSize size, Frame& view);

}  // namespace torvelin::platform
