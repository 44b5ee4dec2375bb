#pragma once

#include <cstdint>

#include "platform/host/standard_handles.hpp"

namespace torvelin::runtime {

// What the screen prints when standard output is not the console: the bytes pass unchanged,
// except that a carriage return or a line feed goes out as CR LF and 00h is dropped; the column
// is kept for the print positions, as the cursor's is on the display.
class RedirectedOutput {
public:
    explicit RedirectedOutput(platform::StandardHandles& handles) : handles_(handles) {}

    void write_byte(std::uint8_t byte);
    int column() const { return column_; }

private:
    platform::StandardHandles& handles_;
    int column_ = 1;
};

}  // namespace torvelin::runtime
