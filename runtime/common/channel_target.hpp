#pragma once

#include <cstdint>

#include "runtime/common/text.hpp"

namespace torvelin::runtime {

// One side of the output channel: the screen, or the open-file record of a file number. Print
// items are written through these operations whichever side is current.
class ChannelTarget {
public:
    virtual ~ChannelTarget() = default;
    // The printing column, counted from 1 (width + 1 in the screen's deferred wrap state).
    virtual int column() const = 0;
    // 255 stands for no limit: the fit rule then never breaks a line.
    virtual int width() const = 0;
    virtual void write_text(const Text& text) = 0;
    virtual void write_byte(std::uint8_t byte) = 0;
    virtual void line_end() = 0;
    // Called when the channel stops being current (a character device flushes here).
    virtual void end_of_print() {}
};

}  // namespace torvelin::runtime
