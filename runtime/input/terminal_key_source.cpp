#include "runtime/input/terminal_key_source.hpp"

#include "runtime/input/key_translation.hpp"

namespace torvelin::runtime {

TerminalKeySource::TerminalKeySource(KeyboardHook& hook, platform::Display& display,
                                     const platform::SignalFlags& signals)
    : hook_(hook), display_(display), signals_(signals) {}

bool TerminalKeySource::key_waiting() {
    return hook_.key_waiting();
}

KeyCode TerminalKeySource::read_key() {
    const auto key = hook_.take_key();
    return key ? translate_key(*key) : KeyCode{};
}

void TerminalKeySource::wait() {
    display_.present();
    while (!anything_to_do()) {
        hook_.wait_for_key_or_event(KeyboardHook::signal_poll_interval);
        if (signals_.resize_pending) display_.present();
    }
}

void TerminalKeySource::empty_type_ahead() {
    hook_.empty_type_ahead();
}

bool TerminalKeySource::anything_to_do() const {
    return hook_.key_waiting() || hook_.pending_events() != 0 || signals_.break_requested ||
           signals_.termination_requested;
}

}  // namespace torvelin::runtime
