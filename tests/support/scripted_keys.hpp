#pragma once

// A keyboard played from a script, for the line editor's tests, fuzz target and benchmark.
// Keys come in waiting groups: the keys of one group are all waiting at once (typed ahead);
// the next group arrives only when the editor waits. Every wait records what the operator
// sees at that moment.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/display.hpp"
#include "runtime/common/key_source.hpp"
#include "runtime/common/run_time_error.hpp"

namespace torvelin::testing_support {

// Thrown by wait() when the script has no further group: the editor asked for more keys than
// the test gave.
struct ScriptEnded {};

constexpr runtime::KeyCode byte_key(std::uint8_t value) {
    return {runtime::KeyCode::Kind::byte, value};
}

class ScriptedKeys : public runtime::KeySource {
public:
    // `redirected` plays a redirected standard input: keys are always waiting, and the end of
    // the script raises error 62.
    explicit ScriptedKeys(platform::Display& display, bool redirected = false)
        : display_(display), redirected_(redirected) {}

    // One group holding every byte of `bytes`.
    void type_ahead(std::string_view bytes) {
        std::deque<runtime::KeyCode> group;
        for (const char byte : bytes) group.push_back(byte_key(static_cast<std::uint8_t>(byte)));
        groups_.push_back(std::move(group));
    }
    // One group per byte: keys typed slower than the editor takes them.
    void type_slowly(std::string_view bytes) {
        for (const char byte : bytes) type_ahead(std::string_view(&byte, 1));
    }
    void press(runtime::KeyCode key) { groups_.push_back({key}); }
    // The key joins the last group: it is waiting together with the keys before it.
    void append(runtime::KeyCode key) {
        if (groups_.empty()) groups_.emplace_back();
        groups_.back().push_back(key);
    }
    // True when every key of the script has been read.
    bool played() const {
        for (const auto& group : groups_) {
            if (!group.empty()) return false;
        }
        return true;
    }

    bool key_waiting() override {
        if (redirected_) return true;
        return !groups_.empty() && !groups_.front().empty();
    }
    runtime::KeyCode read_key() override {
        while (!groups_.empty() && groups_.front().empty()) groups_.pop_front();
        if (groups_.empty()) runtime::raise_error(runtime::Error::input_past_end);
        if (at_read) at_read();
        const runtime::KeyCode key = groups_.front().front();
        groups_.front().pop_front();
        return key;
    }
    void wait() override {
        const platform::Frame& frame = display_.frame();
        waits_.push_back({frame.cursor_row + 1, frame.cursor_column + 1, frame.cursor_visible,
                          frame.cursor_shape});
        if (at_wait) at_wait(waits_.size() - 1);
        if (!groups_.empty() && groups_.front().empty()) groups_.pop_front();
        if (groups_.empty()) throw ScriptEnded{};
    }
    void empty_type_ahead() override {
        if (!groups_.empty()) groups_.front().clear();
    }

    // The cursor mark at one wait, row and column counted from 1.
    struct Seen {
        int row;
        int column;
        bool visible;
        platform::CursorShape shape;
    };
    const std::vector<Seen>& waits() const { return waits_; }

    // Runs at every wait, given its index from 0, after the wait has been recorded.
    std::function<void(std::size_t)> at_wait;
    // Runs at every read of a key, before the key is taken.
    std::function<void()> at_read;

private:
    platform::Display& display_;
    bool redirected_;
    std::deque<std::deque<runtime::KeyCode>> groups_;
    std::vector<Seen> waits_;
};

// Counts the keyboard-event checks; can play a break noted at a given check.
class CountingCheck : public runtime::KeyboardEventCheck {
public:
    void check() override {
        ++checks;
        if (checks == break_at) throw runtime::BreakStop{break_typed};
    }
    int checks = 0;
    int break_at = -1;
    bool break_typed = false;  // the break noted is the terminal's Ctrl+C key
};

}  // namespace torvelin::testing_support
