/*
 * Drains the hook's pending events one per pass, starting over after each, until none is left and
 * no pause holds. Signals are looked at first in each pass, so a termination request gets through
 * during a pause too. A break is only noted in the loop and thrown after it, once the other events
 * are handled.
 */
#include "runtime/input/keyboard_event_check.hpp"

#include <utility>

#include "platform/terminal/display.hpp"
#include "runtime/common/run_time_error.hpp"

namespace torvelin::runtime {

KeyboardAndSignalCheck::KeyboardAndSignalCheck(KeyboardHook& hook, platform::Display& display,
                                               platform::SignalFlags& signals,
                                               std::function<void()> toggle_printer_echo)
    : hook_(hook),
      display_(display),
      signals_(signals),
      toggle_printer_echo_(std::move(toggle_printer_echo)) {}

void KeyboardAndSignalCheck::take_events() {
    bool break_noted = false;
    bool break_typed = false;
    bool shown = false;
    for (;;) {
        // Read before the flags: a key or wake that comes later moves the count past seen, so
        // wait_for_change returns at once instead of sleeping through it.
        const std::uint64_t seen = hook_.changes();
        take_signals();
        if (hook_.take_event(KeyboardHook::printer_echo_toggle)) {
            toggle_printer_echo_();
        } else if (hook_.take_event(KeyboardHook::pause)) {
            hook_.toggle_paused();
        } else if (hook_.take_event(KeyboardHook::break_key)) {
            break_noted = true;
            break_typed = true;
            hook_.end_pause();
        } else if (hook_.take_event(KeyboardHook::break_signal)) {
            break_noted = true;
            hook_.end_pause();
        } else if (hook_.paused()) {
            // The operator must see the screen the program stopped on, also after a resize.
            if (!shown || signals_.resize_pending) display_.present();
            shown = true;
            hook_.wait_for_change(seen);
        } else {
            break;
        }
    }
    if (break_noted) throw BreakStop{break_typed};
}

void KeyboardAndSignalCheck::take_signals() {
    if (signals_.termination_requested ||
        (hook_.pending_events() & KeyboardHook::terminal_lost) != 0) {
        throw HostTermination{};
    }
    // The exchange clears the request as it reads it, so one signal counts once. During a pause it
    // only ends the pause, and no BreakStop follows.
    if (signals_.break_requested.exchange(false)) hook_.break_signalled();
}

}  // namespace torvelin::runtime
