#pragma once

#include <cstdint>
#include <span>

#include "platform/host/standard_handles.hpp"
#include "platform/terminal/display.hpp"
#include "runtime/common/byte_sink.hpp"
#include "runtime/common/channel_target.hpp"
#include "runtime/common/cursor_record.hpp"
#include "runtime/common/text.hpp"
#include "runtime/screen/function_key_line.hpp"
#include "runtime/screen/printer_echo_line.hpp"
#include "runtime/screen/redirected_output.hpp"

namespace torvelin::runtime {

// The run time's text screen: 80 x 25 cells in the display's frame, rows 1-24 the text window,
// row 25 the function-key line. It keeps its own cursor (row 1-25, column 1-81, 81 being the
// deferred wrap state) and hides the display's cursor mark while printing.
//
// As a ChannelTarget it is the screen side of the output channel: column() is the cursor column
// (the redirected column when standard output is not the console), width() is 80, write_text()
// is the text output, write_byte() the character output and line_end() the byte 0Dh through the
// character output. As a CursorRecord it is where the console reports continue from.
class Screen : public ChannelTarget, public CursorRecord {
public:
    Screen(platform::Display& display, platform::StandardHandles& handles,
           PrinterOpener open_printer);
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Statements of the dialogue.
    void clear_screen(std::int16_t mode);  // -1 = no argument; 0, 1, 2; otherwise error 5
    // The count of words that follow, then per position (foreground, background, border) a
    // presence word and, when present, the value. Error 5 leaves the colours as they were.
    void set_colour(std::span<const std::int16_t> arguments);

    // ChannelTarget
    int column() const override;
    int width() const override;
    void write_text(const Text& text) override;   // text output, one pass when it fits
    void write_byte(std::uint8_t byte) override;  // character output, every control byte
    void line_end() override;                     // 0Dh through the character output

    // CursorRecord
    CursorPosition cursor() const override;
    void move_cursor(CursorPosition position) override;

    // The screen device's output: the character and the text output on the display even while
    // standard output is redirected.
    void write_byte_on_display(std::uint8_t byte);
    void write_text_on_display(const Text& text);

    bool output_is_console() const;

    // For the line editor's echo: the byte shown as its glyph at the cursor (every byte, control
    // bytes included), on the display only: never to standard output or the printer. A byte
    // in the deferred wrap state first moves to column 1 of the next row, scrolling the text
    // window when that row is below it.
    void echo_glyph(std::uint8_t byte);
    // A line end on the display only (the redirected-input rules of the editor).
    void display_line_end();
    // One byte to a redirected standard output with its rules (0Dh/0Ah as CR LF, 00h dropped,
    // the redirected column kept). Used for the accepted line when standard output is redirected.
    void redirected_output(std::uint8_t byte);
    // One byte to the printer when the printer echo is on (the accepted line at Enter).
    void printer_output(std::uint8_t byte);
    // How many times the text window has scrolled since start-up: the editor uses it to follow
    // its line's first row when an echo scrolls the window.
    std::uint64_t scroll_count() const;

    // The display's cursor mark, shown at the service's cursor only while the editor waits.
    void show_cursor_mark(platform::CursorShape shape);
    void hide_cursor_mark();

    bool function_key_line_shown() const;
    void toggle_function_key_line();  // takes effect at the next clear screen
    bool printer_echo() const;
    void toggle_printer_echo();

    // Termination: blanks a shown function-key line and clears its flag, shows the cursor mark
    // again in its start-up shape at the service's cursor. Only when a screen operation ran.
    void restore_state();

private:
    platform::Cell& cell(int row, int column);  // 1-based
    void ensure_set_up();
    void blank_row(int row);
    void scroll_window();
    void move_to_next_line();  // column 1 of the next row, scrolling at the window's bottom
    void put_glyph(std::uint8_t byte);
    void echo(std::uint8_t byte);
    void clear_text_window();
    void draw_function_key_line();
    void character_output(std::uint8_t byte);
    void text_output(const Text& text, bool on_display);
    void display_output(std::uint8_t byte);
    void place_cursor_mark();

    platform::Display& display_;
    // The display's cells: looked up once, as every byte printed lands there.
    platform::Frame& frame_;
    PrinterEchoLine printer_;
    RedirectedOutput redirected_;
    FunctionKeyLine function_keys_;

    const bool console_;  // standard output is the console, decided once
    CursorPosition cursor_;
    const platform::CursorShape start_shape_;
    bool set_up_ = false;  // a screen operation has run since start-up

    int foreground_ = 7;
    int background_ = 0;
    int border_ = 0;  // kept as the colour statement sets it; the host has no border to show it
    std::uint8_t attribute_ = 0x07;

    bool printer_echo_ = false;
    std::uint64_t scrolls_ = 0;
};

}  // namespace torvelin::runtime
