#pragma once

#include <cstdint>

namespace torvelin::runtime {

// What one key means to the line editor once the keyboard has translated it.
struct KeyCode {
    enum class Kind : std::uint8_t {
        byte,          // `value` is the character or control code (00h-FFh); the editor acts on it
        function_key,  // `value` is 1-12: ignored without a sound (no function key has a text)
        beep,          // a key the editor beeps at and does nothing else with
        ignored,       // a key that delivers no byte: nothing at all
    };
    Kind kind = Kind::ignored;
    std::uint8_t value = 0;
    friend bool operator==(const KeyCode&, const KeyCode&) = default;
};

// The keyboard as the line editor and the key wait read it: the terminal's keys after the
// keyboard hook has taken its own, or the bytes of a redirected standard input.
class KeySource {
public:
    virtual ~KeySource() = default;
    // True when read_key() has a key to give without waiting. A redirected standard input
    // always answers true: its bytes are read as fast as the editor takes them.
    virtual bool key_waiting() = 0;
    // The next key, translated; call only after key_waiting() answered true. At the end of a
    // redirected standard input it raises run-time error 62.
    virtual KeyCode read_key() = 0;
    // Brings the terminal up to date with the screen, then blocks until a key is waiting or a
    // keyboard event (break, pause, printer echo, host termination) is pending. Returns at once
    // when either already holds.
    virtual void wait() = 0;
    // Like wait(), but only a key or the host's request to end the program ends it: the break,
    // pause and printer-echo keys stay with the keyboard hook (the key wait). A source whose
    // wait() brings keys only has nothing else to do.
    virtual void wait_for_key() { wait(); }
    // Drops every key typed ahead (the break stop and the key wait).
    virtual void empty_type_ahead() = 0;
};

// The keyboard-event check that the statement hook runs between steps and the line editor runs
// on every empty poll: printer echo toggle, pause, break in that order. It holds the program
// while paused and does not return on a pending break (the break stop).
class KeyboardEventCheck {
public:
    virtual ~KeyboardEventCheck() = default;
    virtual void check() = 0;
};

}  // namespace torvelin::runtime
