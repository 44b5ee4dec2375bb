/*
 * Feeds a KeyboardHook with keys decoded from terminal bytes and reads back what it did with them.
 * A press can show in the pending events, the paused state and the type-ahead, and each table row
 * checks all three on a fresh hook. The other tests cover the order and limit of the type-ahead
 * and a wait ended by another thread.
 */
#include "runtime/input/keyboard_hook.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/terminal/key_decoder.hpp"

namespace torvelin::runtime {
namespace {

using platform::Key;
using platform::KeyEvent;

// The keys as the terminal sends them, decoded as the input thread decodes them.
KeyEvent typed(const std::string& bytes) {
    platform::KeyDecoder decoder("xterm");
    auto keys = decoder.feed(bytes);
    for (const KeyEvent& key : decoder.force()) keys.push_back(key);
    // ASSERT_EQ cannot be used in a function that returns a value, so the test goes on after a
    // wrong count, and an empty result must not reach front().
    EXPECT_EQ(keys.size(), 1u) << "bytes of more than one key";
    return keys.empty() ? KeyEvent{} : keys.front();
}

void press(KeyboardHook& hook, const KeyEvent& key) {
    hook.keys_pressed({&key, 1});
}

// Every row of the hook's table that a terminal can produce (a terminal sends no lone modifier
// keys and no releases).
TEST(KeyboardHook, TableRowsATerminalCanProduce) {
    struct Row {
        const char* name;
        bool paused;
        std::string bytes;
        unsigned events;  // what the press raised
        bool still_paused;
        bool goes_on;  // reaches the type-ahead
    };
    // While paused, break raises no event and just ends the pause; printer echo raises its event,
    // ends the pause and stays out of the type-ahead.
    const std::vector<Row> table = {
        {"break, not paused", false, "\x03", KeyboardHook::break_key, false, false},
        {"pause, not paused", false, "\x1Bp", KeyboardHook::pause, false, false},
        {"printer echo, not paused", false, "\x1Bi", KeyboardHook::printer_echo_toggle, false,
         true},
        {"letter, not paused", false, "a", 0, false, true},
        {"Ctrl+S, not paused", false, "\x13", 0, false, true},
        {"break, paused", true, "\x03", 0, false, false},
        {"pause, paused", true, "\x1Bp", 0, true, false},
        {"printer echo, paused", true, "\x1Bi", KeyboardHook::printer_echo_toggle, false, false},
        {"Ins, paused", true, "\x1B[2~", 0, true, false},
        {"letter, paused", true, "a", 0, false, false},
        {"Enter, paused", true, "\r", 0, false, false},
        {"F1, paused", true, "\x1BOP", 0, false, false},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        KeyboardHook hook;
        // Pressing the pause key only raises an event and leaves paused() false, so the pause is
        // set directly.
        if (row.paused) hook.toggle_paused();
        press(hook, typed(row.bytes));
        EXPECT_EQ(hook.pending_events(), row.events);
        EXPECT_EQ(hook.paused(), row.still_paused);
        EXPECT_EQ(hook.key_waiting(), row.goes_on);
    }
}

TEST(KeyboardHook, TypeAheadKeepsOrderAndIsEmptiedWhole) {
    KeyboardHook hook;
    const std::vector<KeyEvent> keys = {typed("a"), typed("\x1B[D"), typed("\x03"), typed("b")};
    hook.keys_pressed(keys);
    EXPECT_TRUE(hook.take_event(KeyboardHook::break_key));
    EXPECT_FALSE(hook.take_event(KeyboardHook::break_key));
    EXPECT_EQ(hook.take_key(), keys[0]);
    EXPECT_EQ(hook.take_key(), keys[1]);
    EXPECT_EQ(hook.take_key(), keys[3]);  // the break key was consumed
    EXPECT_EQ(hook.take_key(), std::nullopt);

    hook.keys_pressed(keys);
    hook.empty_type_ahead();
    EXPECT_FALSE(hook.key_waiting());
}

TEST(KeyboardHook, AFullTypeAheadDropsFurtherKeysButStillSeesTheBreak) {
    KeyboardHook hook;
    const std::vector<KeyEvent> keys(KeyboardHook::type_ahead_limit + 10, typed("x"));
    hook.keys_pressed(keys);
    press(hook, typed("\x03"));
    EXPECT_TRUE(hook.take_event(KeyboardHook::break_key));
    // The keys are all alike, so this shows how many were kept, not which.
    std::size_t count = 0;
    while (hook.take_key()) ++count;
    EXPECT_EQ(count, KeyboardHook::type_ahead_limit);
}

TEST(KeyboardHook, AWaitReturnsWhenAKeyArrivesFromAnotherThread) {
    KeyboardHook hook;
    std::thread typist([&] { press(hook, typed("q")); });
    for (;;) {
        // The count is read before the type-ahead is checked: a key that arrives between the check
        // and the wait has then changed the count, and the wait returns at once. In the other
        // order that key could be missed and the wait might never end.
        const std::uint64_t seen = hook.changes();
        if (hook.key_waiting()) break;
        hook.wait_for_change(seen);
    }
    typist.join();
    EXPECT_EQ(hook.take_key()->byte, 'q');
}

}  // namespace
}  // namespace torvelin::runtime
