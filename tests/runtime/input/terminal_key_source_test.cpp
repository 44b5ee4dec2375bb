#include "runtime/input/terminal_key_source.hpp"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/terminal/memory_display.hpp"
#include "platform/terminal/terminal_keyboard.hpp"
#include "runtime/common/run_time_error.hpp"
#include "runtime/input/keyboard_event_check.hpp"
#include "tests/support/showing_display.hpp"

namespace torvelin::runtime {
namespace {

using platform::Key;
using platform::KeyEvent;

// Whether the thread sleeps, as the kernel reports its state.
bool asleep(pid_t thread) {
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    const std::string line{std::istreambuf_iterator<char>(stat), {}};
    const auto end_of_name = line.rfind(')');
    return end_of_name != std::string::npos && line.compare(end_of_name, 3, ") S") == 0;
}

struct TerminalKeySourceTest : ::testing::Test {
    KeyboardHook hook;
    testing_support::ShowingDisplay display;
    platform::SignalFlags signals;
    TerminalKeySource source{hook, display, signals};

    void press(std::initializer_list<KeyEvent> keys) {
        hook.keys_pressed({keys.begin(), keys.size()});
    }
    // From another thread: until the waiter's next wait has shown the screen (it had been shown
    // `before` times) and sleeps, so that what comes next has to wake it. The kernel tells of no
    // moment when a thread begins to sleep: its state is looked at until it does.
    void until_the_wait_sleeps(pid_t waiter, int before) const {
        if (!display.wait_until_shown_after(before)) return;
        while (!asleep(waiter)) std::this_thread::yield();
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
    std::thread typist([this, waiter = gettid(), before = display.shown()] {
        until_the_wait_sleeps(waiter, before);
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

    std::thread sender([this, waiter = gettid(), before = display.shown()] {
        until_the_wait_sleeps(waiter, before);
        signals.termination_requested = true;
        hook.wake();  // as the input thread does when the signal reaches it
    });
    source.wait();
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
            [this] { hook.input_ended(); }, [this] { hook.wake(); });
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

// Real signals through the real keyboard: each ends a wait for keys at once, with no key and no
// timer; the key wait goes on through a break and a pause, and ends for a key or the program's end.
// Each signal is sent from another thread once this one sleeps in its wait, so that it is the
// signal that has to wake the wait, not a flag already set when the wait begins. (Sent while this
// thread is busy, a signal can also land on it while the thread sanitizer sets up its record of
// the thread's signals on its first blocking call, and the sanitizer then loses the signal.)
TEST(TerminalKeySourceSignals, ASignalEndsAWaitAtOnceTheKeyWaitOnlyForTheEnd) {
    int master = -1;
    int terminal = -1;
    ASSERT_EQ(openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
    platform::SignalHandlers handlers;
    platform::SignalFlags& signals = platform::signal_flags();
    KeyboardHook hook;
    platform::MemoryDisplay display;
    TerminalKeySource source(hook, display, signals);
    {
        platform::TerminalKeyboard keyboard(
            terminal, "xterm", [&](auto keys) { hook.keys_pressed(keys); },
            [&] { hook.input_ended(); }, [&] { hook.wake(); });
        const pid_t waiter = gettid();
        const auto signal_once_waiting = [waiter](int number) {
            while (!asleep(waiter)) std::this_thread::yield();
            kill(getpid(), number);
        };

        std::thread sender(signal_once_waiting, SIGINT);
        source.wait();
        sender.join();
        EXPECT_TRUE(signals.break_requested);
        EXPECT_FALSE(source.key_waiting());

        // The break stays pending, and a pause comes on top: neither ends the key wait.
        ASSERT_EQ(write(master, "\x1Bp", 2), 2);
        std::thread operator_([&] {
            while (hook.pending_events() == 0) std::this_thread::yield();
            signal_once_waiting(SIGWINCH);
            EXPECT_EQ(write(master, "k", 1), 1);
        });
        source.wait_for_key();
        operator_.join();
        EXPECT_TRUE(source.key_waiting());

        source.empty_type_ahead();
        sender = std::thread(signal_once_waiting, SIGTERM);
        source.wait_for_key();
        sender.join();
        EXPECT_FALSE(source.key_waiting());
        EXPECT_TRUE(signals.termination_requested);
    }
    signals.break_requested = false;
    signals.termination_requested = false;
    signals.resize_pending = false;
    close(master);
    close(terminal);
}

}  // namespace
}  // namespace torvelin::runtime
