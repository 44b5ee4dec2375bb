#include "runtime/input/keyboard_hook.hpp"

namespace torvelin::runtime {

using platform::Key;
using platform::KeyEvent;

void KeyboardHook::keys_pressed(std::span<const KeyEvent> keys) {
    {
        std::lock_guard lock(mutex_);
        for (const KeyEvent& key : keys) key_pressed(key);
        changed();
    }
    changed_.notify_all();
}

void KeyboardHook::input_ended() {
    {
        std::lock_guard lock(mutex_);
        raise(terminal_lost);
        changed();
    }
    changed_.notify_all();
}

void KeyboardHook::break_signalled() {
    {
        std::lock_guard lock(mutex_);
        if (paused_)
            paused_ = false;
        else
            raise(break_signal);
        changed();
    }
    changed_.notify_all();
}

// Under the lock, so that a waiter that saw the flags before a signal set one is already
// waiting when it is woken, or sees the count moved on.
void KeyboardHook::wake() {
    {
        std::lock_guard lock(mutex_);
        changed();
    }
    changed_.notify_all();
}

void KeyboardHook::changed() {
    ++changes_;
}

void KeyboardHook::key_pressed(const KeyEvent& key) {
    const bool is_break = key.key == Key::break_key;
    const bool is_pause = key.key == Key::pause;
    const bool is_printer_echo = key.key == Key::print_screen && key.ctrl;
    if (!paused_) {
        if (is_break && !key.alt) return raise(break_key);
        if (is_pause && !key.alt) return raise(pause);
        if (is_printer_echo) raise(printer_echo_toggle);
        // The printer-echo key goes on too: the editor ignores it.
        if (!events_only_ && type_ahead_.size() < type_ahead_limit) type_ahead_.push_back(key);
        return;
    }
    // Paused: every key is consumed. Pause and Ins leave the pause on (Ins stands beside the
    // lock keys of the PC, which a terminal never sends alone); any other key ends it.
    if (is_pause || key.key == Key::insert) return;
    if (is_printer_echo) raise(printer_echo_toggle);
    paused_ = false;
}

void KeyboardHook::raise(Event event) {
    events_.fetch_or(event, std::memory_order_release);
}

bool KeyboardHook::take_event(Event event) {
    return (events_.fetch_and(~static_cast<unsigned>(event), std::memory_order_acq_rel) & event) !=
           0;
}

bool KeyboardHook::paused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

void KeyboardHook::toggle_paused() {
    std::lock_guard lock(mutex_);
    paused_ = !paused_;
}

void KeyboardHook::end_pause() {
    std::lock_guard lock(mutex_);
    paused_ = false;
}

bool KeyboardHook::key_waiting() const {
    std::lock_guard lock(mutex_);
    return !type_ahead_.empty();
}

std::optional<KeyEvent> KeyboardHook::take_key() {
    std::lock_guard lock(mutex_);
    if (type_ahead_.empty()) return std::nullopt;
    KeyEvent key = type_ahead_.front();
    type_ahead_.pop_front();
    return key;
}

void KeyboardHook::empty_type_ahead() {
    std::lock_guard lock(mutex_);
    type_ahead_.clear();
}

std::uint64_t KeyboardHook::changes() const {
    std::lock_guard lock(mutex_);
    return changes_;
}

void KeyboardHook::wait_for_change(std::uint64_t seen) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return changes_ != seen; });
}

}  // namespace torvelin::runtime
