#pragma once

#include <functional>

#include "platform/host/signals.hpp"
#include "runtime/common/key_source.hpp"
#include "runtime/input/keyboard_hook.hpp"

namespace torvelin::platform {
class Display;
}  // namespace torvelin::platform

namespace torvelin::runtime {

// The keyboard-event check over the keyboard hook and the host's signals; the statement hook is
// this check. SIGINT counts as the break key, SIGTERM and SIGHUP (and a terminal that is gone)
// end the program without the key wait.
class KeyboardAndSignalCheck final : public KeyboardEventCheck {
public:
    KeyboardAndSignalCheck(KeyboardHook& hook, platform::Display& display,
                           platform::SignalFlags& signals,
                           std::function<void()> toggle_printer_echo);

    // Returns at once when nothing is pending; otherwise takes the events in their order of
    // precedence, holds the program while paused, and throws BreakStop on a noted break or
    // HostTermination on a termination request.
    void check() override {
        if (hook_.pending_events() == 0 && !signals_.break_requested &&
            !signals_.termination_requested) [[likely]] {
            return;
        }
        take_events();
    }

private:
    void take_events();
    void take_signals();

    KeyboardHook& hook_;
    platform::Display& display_;
    platform::SignalFlags& signals_;
    std::function<void()> toggle_printer_echo_;
};

}  // namespace torvelin::runtime
