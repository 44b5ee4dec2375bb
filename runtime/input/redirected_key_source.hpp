#pragma once

#include <utility>

#include "platform/host/signals.hpp"
#include "platform/host/standard_handles.hpp"
#include "platform/terminal/display.hpp"
#include "runtime/common/key_source.hpp"

namespace torvelin::runtime {

// The keyboard when standard input is a file or a pipe: its bytes, one at a time, as key codes.
// A byte below 20h is the key with that value; a text file of this host ends its lines with LF,
// so LF, CR and the pair CR LF each accept one line. Other bytes pass unchanged.
class RedirectedKeySource : public KeySource {
public:
    RedirectedKeySource(platform::StandardHandles& handles, platform::Display& display,
                        platform::SignalFlags& signals);

    // Always, but once after a wait cut short by a keyboard event, so that the editor looks at
    // the events before it reads on.
    bool key_waiting() override { return !std::exchange(event_pending_, false); }
    // Error 62 at the end of the input; a termination or a break signalled while it waits for
    // a byte ends the program as it does between statements. A wait that the keyboard cut
    // short gives a key that delivers nothing.
    KeyCode read_key() override;
    void wait() override;
    // Bytes not yet read are the rest of the input, not keys typed ahead: none are dropped.
    void empty_type_ahead() override {}

private:
    platform::StandardHandles& handles_;
    platform::Display& display_;
    platform::SignalFlags& signals_;
    bool after_carriage_return_ = false;
    bool event_pending_ = false;
};

}  // namespace torvelin::runtime
