#pragma once

#include "platform/terminal/display.hpp"

namespace torvelin::platform {

// A terminal with fewer rows than the screen shows the part that holds the cursor, shown or
// not: the top rows while the cursor is among them, else the rows that end with the cursor's
// (on 24 rows, rows 2 to 25 once the key wait writes on row 25). The first screen row in view.
int first_row_in_view(const Frame& frame, int terminal_rows);

// What a terminal of `terminal_rows` rows shows of `frame`: the frame itself when its top row is
// in view, else `view` filled with the rows in view moved to the top, the cursor with them.
const Frame& frame_in_view(const Frame& frame, int terminal_rows, Frame& view);

}  // namespace torvelin::platform
