#pragma once

#include <array>
#include <cstdint>

namespace torvelin::platform {

// One character cell of the PC text screen: the code page 437 byte and its attribute byte
// (bit 7 blink, bits 6-4 background, bits 3-0 foreground).
struct Cell {
    std::uint8_t character = 0x20;
    std::uint8_t attribute = 0x07;
    friend bool operator==(const Cell&, const Cell&) = default;
};

enum class CursorShape : std::uint8_t { underline, block };

// What the screen shows: the 80 x 25 cells, and the cursor mark. This is the model; how it is
// drawn on a terminal is the renderer's business.
struct Frame {
    static constexpr int width = 80;
    static constexpr int height = 25;

    std::array<Cell, std::size_t{width} * height> cells{};
    int cursor_row = 0;     // 0-based position of the cursor mark
    int cursor_column = 0;  // 0-based, 0 to width - 1
    bool cursor_visible = true;
    CursorShape cursor_shape = CursorShape::underline;

    Cell& at(int row, int column) { return cells[static_cast<std::size_t>(row) * width + column]; }
    const Cell& at(int row, int column) const {
        return cells[static_cast<std::size_t>(row) * width + column];
    }
    friend bool operator==(const Frame&, const Frame&) = default;
};

// The machine's text display. The run time writes into frame(); present() brings whatever shows
// it up to date, and is called before every wait.
class Display {
public:
    virtual ~Display() = default;
    // Always the same object, for the display's whole life.
    virtual Frame& frame() = 0;
    virtual void present() = 0;
    // The frame has changed and the program goes on without waiting: a display that someone
    // watches shows such changes at a steady pace, so that a long stretch of work (a slow card
    // read) is seen as it goes. Called at every print, so it must cost next to nothing.
    virtual void frame_changed() {}
    // The console bell (the byte 07h sent to the system console).
    virtual void bell() = 0;
};

}  // namespace torvelin::platform
