#pragma once

#include <cstdint>
#include <string>

#include "platform/terminal/display.hpp"
#include "platform/terminal/terminal_sequences.hpp"

namespace torvelin::platform {

struct TerminalSize {
    int rows = Frame::height;
    int columns = Frame::width;
    friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// The terminal colour number (0-15) that shows a PC colour number (0-15): the PC counts blue as
// bit 0 and red as bit 2, the terminal the other way round.
int terminal_colour(int pc_colour);

// Turns frames into the bytes that make a terminal show them. It keeps no state of its own: the
// caller says what the terminal shows now, and gets the shortest bytes it can find that turn that
// into the next frame. The frame's top-left corner is the terminal's; on a smaller terminal only
// the rows and columns that fit are drawn, and nothing is ever written where it would make the
// terminal scroll. Between updates the terminal writes in light grey on black (attribute 07h),
// the cursor stands at the frame's cursor mark when it shows, and nothing else writes to it.
class Renderer {
public:
    explicit Renderer(TerminalSequences sequences) : sequences_(std::move(sequences)) {}

    // `shown` is the frame the terminal shows, as the last update left it, on a terminal of the
    // same size; nullptr when what it shows is unknown (the first frame, after a resize), which
    // redraws everything. Nothing changed gives no bytes.
    std::string update(const Frame* shown, const Frame& next, TerminalSize size) const;

    // What gives the terminal back to the shell after `shown`, at the end or for a while (the
    // program stopped, or dying of a fatal signal): plain attributes, the cursor mark visible in
    // the terminal's own shape, and the cursor at the start of the row below anything the frame
    // shows, so that the prompt follows the last screen. After a stop, an update from nothing
    // known takes the terminal back.
    std::string leave(const Frame& shown, TerminalSize size) const;

    const std::string& bell() const { return sequences_.beep; }
    // The terminal's modes for the program's run, and what gives them back.
    const std::string& modes_on() const { return sequences_.modes_on; }
    const std::string& modes_off() const { return sequences_.modes_off; }

private:
    TerminalSequences sequences_;
};

}  // namespace torvelin::platform
