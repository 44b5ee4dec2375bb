#pragma once

#include <functional>

#include "platform/host/signals.hpp"
#include "platform/terminal/display.hpp"
#include "runtime/common/key_source.hpp"
#include "runtime/input/keyboard_hook.hpp"

namespace torvelin::runtime {

// The keyboard when standard input is the terminal: the keys the hook let through, translated
// for the editor as they are read.
class TerminalKeySource : public KeySource {
public:
    TerminalKeySource(KeyboardHook& hook, platform::Display& display,
                      const platform::SignalFlags& signals);

    bool key_waiting() override;
    KeyCode read_key() override;
    void wait() override;
    void wait_for_key() override;
    void empty_type_ahead() override;

private:
    void wait_until(const std::function<bool()>& done);

    KeyboardHook& hook_;
    platform::Display& display_;
    const platform::SignalFlags& signals_;
};

}  // namespace torvelin::runtime
