#include "runtime/input/redirected_key_source.hpp"

#include "runtime/common/run_time_error.hpp"

namespace torvelin::runtime {
RedirectedKeySource::RedirectedKeySource(platform::StandardHandles& handles,
                                         platform::Display& display, platform::SignalFlags& signals)
    : handles_(handles), display_(display), signals_(signals) {}

KeyCode RedirectedKeySource::read_key() {
    // A pipe may make the read wait for its writer: the screen is shown first, as before every
    // wait (nothing goes out when nothing changed).
    display_.present();
    auto byte = handles_.read_input_byte();
    if (byte == 0x0A && after_carriage_return_) byte = handles_.read_input_byte();
    if (!byte) {
        // A wait for input that a signal cut short ends the program as the signal asks.
        if (signals_.termination_requested) throw HostTermination{};
        if (signals_.break_requested.exchange(false)) {
            throw BreakStop{};
        }
        // The keyboard has an event: no key now, so that the editor's check takes it; the read
        // starts again after.
        if (handles_.input_wait_cut_short()) {
            event_pending_ = true;
            return {KeyCode::Kind::ignored, 0};
        }
        raise_error(Error::input_past_end);
    }
    // The LF of a CR LF pair is taken with its CR when it is there without a wait, so that a
    // seekable input given back at the end starts after the pair; one that comes later, through
    // a pipe, is dropped as it comes.
    after_carriage_return_ = *byte == 0x0D && !handles_.take_input_byte_if(0x0A);
    switch (*byte) {
        case 0x00:
            return {KeyCode::Kind::beep, 0};  // the byte of Ctrl+2
        case 0x0A:
            return {KeyCode::Kind::byte, 0x0D};
        case 0x1B:
            return {KeyCode::Kind::byte, 0x15};  // the byte of Esc
        default:
            return {KeyCode::Kind::byte, *byte};
    }
}

// Every byte is waiting already; only the screen is brought up to date.
void RedirectedKeySource::wait() {
    display_.present();
}

}  // namespace torvelin::runtime
