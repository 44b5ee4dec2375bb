#include "runtime/input/terminal_key_source.hpp"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <thread>

#include "platform/terminal/memory_display.hpp"
#include "platform/terminal/terminal_keyboard.hpp"
#include "runtime/input/keyboard_event_check.hpp"
#include "runtime/run_time_error.hpp"

namespace torvelin::runtime {
namespace {

using platform::Key;
using platform::KeyEvent;

struct TerminalKeySourceTest : ::testing::Test {
    KeyboardHook hook;
    platform::MemoryDisplay display;
    platform::SignalFlags signals;
    TerminalKeySource source{hook, display, signals};

    void press(std::initializer_list<KeyEvent> keys) {
        hook.keys_pressed({keys.begin(), keys.size()});
    }
};

TEST_F(TerminalKeySourceTest, KeysAreTranslatedAsTheyAreRead) {
    press({{Key::left, 0, false, true, false}, {Key::character, 0x82}, {Key::escape}});
    ASSERT_TRUE(source.key_waiting());
    EXPECT_EQ(source.read_key(), (KeyCode{KeyCode::Kind::byte, 0x02}));
    EXPECT_EQ(source.read_key(), (KeyCode{KeyCode::Kind::byte, 0x82}));
    source.empty_type_ahead();
    EXPECT_FALSE(source.key_waiting());
}

TEST_F(TerminalKeySourceTest, WaitShowsTheScreenThenReturnsWhenAKeyComes) {
    std::thread typist([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        press({{Key::character, 'k'}});
    });
    source.wait();
    typist.join();
    EXPECT_EQ(display.presents(), 1);
    EXPECT_TRUE(source.key_waiting());
}

TEST_F(TerminalKeySourceTest, WaitReturnsAtOnceForAnEventOrASignal) {
    press({{Key::break_key, 0, false, true, false}});
    source.wait();
    ASSERT_TRUE(hook.take_event(KeyboardHook::break_key));

    std::thread sender([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        signals.termination_requested = true;
    });
    source.wait();  // woken by its look at the signal flags
    sender.join();
    EXPECT_FALSE(source.key_waiting());
}

// The whole keyboard on a pseudo-terminal: the operator types ahead, then presses Ctrl+C; the
// check makes the break stop and the typed keys wait, translated, for the editor.
TEST_F(TerminalKeySourceTest, KeysTypedInATerminalReachTheEditorAndTheCheck) {
    int master = -1;
    int terminal = -1;
    ASSERT_EQ(openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
    {
        platform::TerminalKeyboard keyboard(
            terminal, "xterm", [this](auto keys) { hook.keys_pressed(keys); },
            [this] { hook.input_ended(); });
        KeyboardAndSignalCheck check(hook, display, signals, [] {});
        const std::string typed = "o\x1B[1;5D\r\x03";
        ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
        while (hook.pending_events() == 0) source.wait();
        EXPECT_THROW(check.check(), BreakStop);
        EXPECT_EQ(source.read_key(), (KeyCode{KeyCode::Kind::byte, 'o'}));
        EXPECT_EQ(source.read_key(), (KeyCode{KeyCode::Kind::byte, 0x02}));
        EXPECT_EQ(source.read_key(), (KeyCode{KeyCode::Kind::byte, 0x0D}));
        EXPECT_FALSE(source.key_waiting());

        close(master);  // the terminal goes away: the program ends
        while (hook.pending_events() == 0) source.wait();
        EXPECT_THROW(check.check(), HostTermination);
    }
    close(terminal);
}

}  // namespace
}  // namespace torvelin::runtime
