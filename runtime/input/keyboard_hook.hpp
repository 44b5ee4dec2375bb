#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>

#include "platform/terminal/key_event.hpp"

namespace torvelin::runtime {

// The keyboard hook: it sees every key the terminal sends before the type-ahead does, at any
// time, on the input thread. It only raises the keyboard events and ends a pause, and queues the
// keys that go on to the program; the keyboard-event check, on the dialogue's thread, acts on
// the events. Every member may be called from either thread.
class KeyboardHook {
public:
    // The keyboard events, one bit each. A bit is a flag, not a count: several presses of one
    // kind before the next check count once.
    enum Event : unsigned {
        printer_echo_toggle = 1u << 0,
        pause = 1u << 1,
        break_key = 1u << 2,
        terminal_lost = 1u << 3,  // the terminal gives no more keys: nobody can answer
        break_signal = 1u << 4,   // SIGINT: Break from outside, not typed
    };

    // Keys typed ahead beyond this are dropped, as a full keyboard buffer drops them.
    static constexpr std::size_t type_ahead_limit = 4096;

    // The hook's table, run for each key in order under one lock, so that the keys of one read
    // (a paste) reach the type-ahead together.
    void keys_pressed(std::span<const platform::KeyEvent> keys);
    void input_ended();
    // The answers come from a redirected standard input while the terminal is still there: its
    // keys are taken for the keyboard's own events (Break, pause, printer echo) only, and every
    // other key is dropped rather than typed ahead. Called before the first key.
    void take_events_only() { events_only_ = true; }
    // SIGINT, seen by the check: a press of Break that no key made. It ends a pause, or raises
    // break_signal.
    void break_signalled();
    // A signal arrived (the input thread is told of it): every wait looks at the signal flags.
    void wake();

    // The pending events, in one atomic load: what the check looks at when nothing happens.
    unsigned pending_events() const { return events_.load(std::memory_order_acquire); }
    // Clears the event if it was pending and tells whether it was.
    bool take_event(Event event);

    bool paused() const;
    void toggle_paused();
    void end_pause();

    bool key_waiting() const;
    std::optional<platform::KeyEvent> take_key();
    void empty_type_ahead();

    // A wait reads the count of changes (keys, events, wakes) before it looks at what it waits
    // for, then blocks until the count moves on, so that nothing arriving in between is missed
    // and nothing already seen wakes it again.
    std::uint64_t changes() const;
    void wait_for_change(std::uint64_t seen);

private:
    void key_pressed(const platform::KeyEvent& key);  // with mutex_ held
    void raise(Event event);                          // with mutex_ held
    void changed();                                   // with mutex_ held

    std::atomic<unsigned> events_{0};
    static_assert(std::atomic<unsigned>::is_always_lock_free);
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool paused_ = false;
    bool events_only_ = false;
    std::uint64_t changes_ = 0;
    std::deque<platform::KeyEvent> type_ahead_;
};

}  // namespace torvelin::runtime
