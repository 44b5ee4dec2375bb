#pragma once

#include "platform/terminal/display.hpp"

namespace torvelin::platform {

// A display that nobody sees: the frame only. Used when there is no terminal, and by tests,
// which read the cells and count the presents and bells.
class MemoryDisplay : public Display {
public:
    Frame& frame() override { return frame_; }
    void present() override { ++presents_; }
    void bell() override { ++bells_; }

    const Frame& shown() const { return frame_; }
    int presents() const { return presents_; }
    int bells() const { return bells_; }

private:
    Frame frame_;
    int presents_ = 0;
    int bells_ = 0;
};

}  // namespace torvelin::platform
