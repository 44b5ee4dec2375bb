#pragma once

#include "platform/host/standard_handles.hpp"
#include "platform/terminal/display.hpp"

namespace torvelin::platform {

// The display and, beside it, a redirected standard output, brought up to date together: the
// run time presents the display before every wait, and whoever reads the standard output must
// have all of it by then too.
class DisplayWithStandardOutput final : public Display {
public:
    DisplayWithStandardOutput(Display& display, StandardHandles& handles)
        : display_(display), handles_(handles) {}

    Frame& frame() override { return display_.frame(); }
    void present() override {
        handles_.flush_output();
        display_.present();
    }
    // Only the display keeps pace with the work; the standard output waits for its buffer to
    // fill or for the next wait.
    void frame_changed() override { display_.frame_changed(); }
    void bell() override { display_.bell(); }

private:
    Display& display_;
    StandardHandles& handles_;
};

}  // namespace torvelin::platform
