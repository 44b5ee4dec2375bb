#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace torvelin::platform {

// The time by which a change of the screen must be shown while the dialogue's thread works on
// without waiting for a key. The display sets it at the first change it does not show yet; a
// wait of that thread that the display knows nothing of (the pacing of the port accesses) shows
// the change once it is due instead of sleeping past it, so that what was printed last is seen
// whatever follows. Only the dialogue's thread uses it.
class RefreshDeadline {
public:
    using Clock = std::chrono::steady_clock;

    // What brings the screen up to date, and with it clears the deadline; the display sets it for
    // its life.
    void shown_by(std::function<void()> show) { show_ = std::move(show); }
    // The oldest unshown change sets the time; later ones leave it.
    void set(Clock::time_point due) {
        if (!due_) due_ = due;
    }
    void clear() { due_.reset(); }
    // Empty when nothing waits to be shown.
    std::optional<Clock::time_point> due() const { return due_; }

    // Shows what waits once its time has come.
    void keep(Clock::time_point now) {
        if (!due_ || now < *due_) return;
        due_.reset();
        if (show_) show_();
    }

private:
    std::optional<Clock::time_point> due_;
    std::function<void()> show_;
};

}  // namespace torvelin::platform
