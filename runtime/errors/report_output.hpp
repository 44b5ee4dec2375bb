#pragma once

#include <cstdint>
#include <optional>

#include "platform/host/standard_handles.hpp"
#include "platform/terminal/display.hpp"
#include "runtime/common/byte_sink.hpp"
#include "runtime/common/cursor_record.hpp"
#include "runtime/common/text.hpp"

namespace torvelin::runtime {

// The system console as the reports and the key wait write to it: byte by byte, never through
// the screen service. When standard output is the console the bytes go into the display's frame
// as a console puts them there: each byte at the console's cursor in the cell's own attribute
// (no colour is set), a wrap at once after column 80, a scroll of all 25 rows at the bottom
// (the function-key line too), and only four bytes that act: 07h rings the bell, 08h steps back
// (not past column 1, erasing nothing), 0Ah goes down a row, 0Dh goes to column 1. When standard
// output is redirected the bytes go there unchanged, and the screen's cursor follows the line
// ends all the same.
//
// The console starts from the screen service's cursor, and takes it again whenever the screen
// has moved it since; otherwise it keeps its own. After each 0Ah it moves the screen's cursor to
// column 1 of the next row of the text window (or leaves it on the window's last row), whatever
// rows the console's own wrapping has taken: the screen later shows its cursor mark there.
class ReportOutput : public ByteSink {
public:
    ReportOutput(platform::Display& display, platform::StandardHandles& handles,
                 CursorRecord& screen_cursor);

    void write_byte(std::uint8_t byte) override;
    void write_text(const Text& text);
    void line_end();  // 0Dh 0Ah
    // The console bell, as the line editor sounds it: the byte 07h, which on the console rings
    // the display's bell and moves no cursor, and otherwise goes where standard output goes.
    void bell();

    // Brings the terminal up to date before a wait, when the reports go to the display.
    void present();

private:
    void to_console(std::uint8_t byte);
    void take_screen_cursor();
    void next_row();
    void follow_line_end();

    platform::Display& display_;
    platform::StandardHandles& handles_;
    CursorRecord& screen_cursor_;
    int row_ = 0;  // the console's cursor, 0-based; column 0 to 79
    int column_ = 0;
    std::optional<CursorPosition> screen_cursor_seen_;  // as the console last saw or left it
};

}  // namespace torvelin::runtime
