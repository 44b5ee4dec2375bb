#pragma once

#include <time.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/host/signals.hpp"
#include "platform/refresh_deadline.hpp"
#include "platform/terminal/display.hpp"
#include "platform/terminal/renderer.hpp"

namespace torvelin::platform {

// The display on a terminal: the frame the run time writes into, and at every present() the
// bytes that bring the terminal up to date, in one write. It never switches to the alternate
// screen, so the last screen stays when the program has gone.
class TerminalDisplay : public Display {
public:
    // The controlling terminal (/dev/tty), described by $TERM; without one (under setsid, or
    // started by a service manager) the terminal of standard output, if it is one; else nullptr.
    // A terminal whose description cannot show the screen (dumb, none) is not drawn on: nullptr
    // when standard output goes elsewhere, and a SetupError naming TERM when it is a terminal,
    // where the dialogue would run unseen.
    static std::unique_ptr<TerminalDisplay> open_terminal(SignalFlags& signals,
                                                          RefreshDeadline* refresh = nullptr);

    // A display on the terminal open as `fd`, which it takes over and closes. A resize flag
    // raised in `signals` makes the next present() redraw everything at the terminal's new size.
    // `refresh`, when given, learns when a change must be shown, and shows it through present().
    TerminalDisplay(int fd, Renderer renderer, SignalFlags& signals,
                    RefreshDeadline* refresh = nullptr);
    ~TerminalDisplay() override;
    TerminalDisplay(const TerminalDisplay&) = delete;
    TerminalDisplay& operator=(const TerminalDisplay&) = delete;

    // While the program works without waiting, the terminal is brought up to date once the
    // oldest change it does not show is this old: at the next change, or by the refresh deadline
    // when nothing follows soon.
    static constexpr std::chrono::milliseconds refresh_interval{30};

    Frame& frame() override { return frame_; }
    void present() override;
    // The time is read from the coarse clock, which costs no system call.
    void frame_changed() override {
        const auto now = coarse_now();
        if (!oldest_change_unshown_) {
            oldest_change_unshown_ = now;
            if (refresh_ != nullptr) refresh_->set(now + refresh_interval);
        } else if (now - *oldest_change_unshown_ >= refresh_interval) {
            present();
        }
    }
    void bell() override;

    // Shows the last frame and gives the terminal back to the shell: plain attributes, the cursor
    // visible, below the last row shown. Called by the program's termination; the destructor
    // calls it too, and only the first call acts.
    void finish();

    TerminalSize size() const { return size_; }
    std::size_t bytes_written() const { return bytes_written_; }
    std::size_t write_calls() const { return write_calls_; }

private:
    // The steady clock's own, at the coarse clock's resolution (a few milliseconds early at most).
    static RefreshDeadline::Clock::time_point coarse_now() {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
        return RefreshDeadline::Clock::time_point(
            std::chrono::duration_cast<RefreshDeadline::Clock::duration>(
                std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec)));
    }
    void write_all(const std::string& bytes);
    TerminalSize query_size() const;

    int fd_;
    Renderer renderer_;
    SignalFlags& signals_;
    RefreshDeadline* refresh_;
    Frame frame_;
    Frame view_;                  // the part of frame_ in view, on a terminal with fewer rows
    std::optional<Frame> shown_;  // what the terminal shows; empty when not known
    std::string handover_;        // what gives the terminal to the shell after what it shows
    TerminalSize size_;
    std::optional<RefreshDeadline::Clock::time_point> oldest_change_unshown_;
    bool presented_ = false;
    bool finished_ = false;
    bool broken_ = false;  // the terminal refused a write: it has gone, nothing more is sent
    std::size_t bytes_written_ = 0;
    std::size_t write_calls_ = 0;
};

}  // namespace torvelin::platform
