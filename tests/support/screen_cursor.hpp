#pragma once

#include "runtime/common/cursor_record.hpp"

namespace torvelin::testing_support {

// The screen service's cursor as the report output reads and moves it, with no screen behind it:
// the position alone, counted from 1.
struct ScreenCursor : runtime::CursorRecord {
    runtime::CursorPosition position{1, 1};
    runtime::CursorPosition cursor() const override { return position; }
    void move_cursor(runtime::CursorPosition moved) override { position = moved; }
};

}  // namespace torvelin::testing_support
