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
    wait_until([this] {
        return hook_.key_waiting() || hook_.pending_events() != 0 || signals_.break_requested ||
               signals_.termination_requested;
    });
}

// Break, pause and printer echo stay with the hook: only a key or the program's end ends it (a
// terminal that is gone asks for the end too).
void TerminalKeySource::wait_for_key() {
    wait_until([this] { return hook_.key_waiting() || signals_.termination_requested; });
}

void TerminalKeySource::wait_until(const std::function<bool()>& done) {
    display_.present();
    for (;;) {
        const std::uint64_t seen = hook_.changes();
        if (done()) return;
        if (signals_.resize_pending) display_.present();
        hook_.wait_for_change(seen);
    }
}

void TerminalKeySource::empty_type_ahead() {
    hook_.empty_type_ahead();
}

}  // namespace torvelin::runtime
