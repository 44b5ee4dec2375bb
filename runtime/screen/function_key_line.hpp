#pragma once

#include <cstdint>

#include "platform/terminal/display.hpp"

namespace torvelin::runtime {

// Row 25 of the screen, where the numbers of the function keys 1-10 stand at the start of each
// field of eight columns while the line's flag is on. The flag takes effect at the next clear
// screen: the line is drawn then, never while printing.
class FunctionKeyLine {
public:
    explicit FunctionKeyLine(platform::Frame& frame) : frame_(frame) {}

    bool shown() const { return flag_; }
    void toggle() { flag_ = !flag_; }

    // The clear screen's part: row 25 blanked in the attribute, then the key numbers when the
    // flag is on.
    void draw(std::uint8_t attribute);
    // The termination's part: a line that was drawn is blanked in the attribute, and the flag
    // cleared.
    void take_down(std::uint8_t attribute);

private:
    void clear(std::uint8_t attribute);

    platform::Frame& frame_;
    bool flag_ = false;
    bool drawn_ = false;  // the key numbers are on row 25
};

}  // namespace torvelin::runtime
