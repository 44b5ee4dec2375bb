#include "runtime/input/keyboard_event_check.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/terminal/memory_display.hpp"
#include "runtime/common/run_time_error.hpp"
#include "tests/support/showing_display.hpp"

namespace torvelin::runtime {
namespace {

using platform::Key;
using platform::KeyEvent;

const KeyEvent break_key{Key::break_key, 0, false, true, false};
const KeyEvent pause_key{Key::pause};
const KeyEvent printer_echo_key{Key::print_screen, 0, false, true, false};
const KeyEvent letter{Key::character, 'x'};

// The check on an in-memory display, with its own signal flags; the log tells in which order
// the check acted.
struct CheckFixture : ::testing::Test {
    KeyboardHook hook;
    testing_support::ShowingDisplay display;
    platform::SignalFlags signals;
    std::vector<std::string> log;
    KeyboardAndSignalCheck check{hook, display, signals, [this] {
                                     log.push_back(hook.paused() ? "echo while paused" : "echo");
                                 }};

    void press(std::initializer_list<KeyEvent> keys) {
        hook.keys_pressed({keys.begin(), keys.size()});
    }
    // Whether the check made the break stop, and of what kind.
    std::optional<BreakStop> break_stop() {
        try {
            check.check();
        } catch (const BreakStop& stop) {
            return stop;
        }
        return std::nullopt;
    }
    // Does `act` from another thread once the check holds the program in its pause: it shows
    // the screen as the pause begins. The pause's wait counts the hook's changes from before it
    // looks at the pause, so an act that comes before the wait sleeps still ends it.
    std::thread when_paused(std::function<void()> act) {
        return std::thread([this, act = std::move(act), before = display.shown()] {
            EXPECT_TRUE(display.wait_until_shown_after(before));
            act();
        });
    }
};

TEST_F(CheckFixture, NothingPendingReturnsAndTouchesNothing) {
    press({letter});
    check.check();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(display.presents(), 0);
    EXPECT_TRUE(hook.key_waiting());
}

TEST_F(CheckFixture, SeveralPressesOfOneKindCountOnce) {
    press({printer_echo_key, printer_echo_key, printer_echo_key});
    check.check();
    EXPECT_EQ(log, std::vector<std::string>{"echo"});
    check.check();
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(CheckFixture, BreakIsTakenAfterEchoAndPauseAndEndsThePause) {
    press({break_key, pause_key, printer_echo_key});
    const std::optional<BreakStop> stop = break_stop();
    ASSERT_TRUE(stop);
    EXPECT_TRUE(stop->typed_at_the_keyboard);
    // The echo came first, before the pause began; the break ended the pause before any wait.
    EXPECT_EQ(log, std::vector<std::string>{"echo"});
    EXPECT_EQ(display.presents(), 0);
    EXPECT_FALSE(hook.paused());
    EXPECT_EQ(hook.pending_events(), 0u);
    check.check();  // the break was cleared when the stop was made
}

TEST_F(CheckFixture, APauseHoldsUntilAKeyEndsItAndTheKeyIsNotTyped) {
    press({pause_key, pause_key});
    std::thread operator_ = when_paused([this] {
        press({pause_key, KeyEvent{Key::insert}});  // both leave the pause on
        press({letter});
    });
    check.check();
    operator_.join();
    EXPECT_FALSE(hook.paused());
    EXPECT_EQ(display.presents(), 1);  // the screen was shown before the wait
    EXPECT_FALSE(hook.key_waiting());
    EXPECT_EQ(hook.pending_events(), 0u);
}

TEST_F(CheckFixture, BreakWhilePausedOnlyEndsThePause) {
    press({pause_key});
    std::thread operator_ = when_paused([this] { press({break_key}); });
    EXPECT_NO_THROW(check.check());
    operator_.join();
    EXPECT_FALSE(hook.paused());
}

TEST_F(CheckFixture, PrinterEchoWhilePausedTogglesAndEndsThePause) {
    press({pause_key});
    std::thread operator_ = when_paused([this] { press({printer_echo_key}); });
    check.check();
    operator_.join();
    EXPECT_EQ(log, std::vector<std::string>{"echo"});
    EXPECT_FALSE(hook.key_waiting());
}

TEST_F(CheckFixture, InterruptSignalIsABreakFromOutside) {
    signals.break_requested = true;
    const std::optional<BreakStop> stop = break_stop();
    ASSERT_TRUE(stop);
    EXPECT_FALSE(stop->typed_at_the_keyboard);
    EXPECT_FALSE(signals.break_requested);
    EXPECT_EQ(hook.pending_events(), 0u);

    press({pause_key});
    std::thread sender = when_paused([this] {
        signals.break_requested = true;
        hook.wake();  // as the input thread does when the signal reaches it
    });
    EXPECT_NO_THROW(check.check());  // while paused it only ends the pause
    sender.join();
}

TEST_F(CheckFixture, TerminationEndsTheProgramAlsoFromAPause) {
    signals.termination_requested = true;
    EXPECT_THROW(check.check(), HostTermination);

    signals.termination_requested = false;
    press({pause_key});
    std::thread sender = when_paused([this] {
        signals.termination_requested = true;
        hook.wake();
    });
    EXPECT_THROW(check.check(), HostTermination);
    sender.join();
}

TEST_F(CheckFixture, ALostTerminalEndsTheProgram) {
    hook.input_ended();
    EXPECT_THROW(check.check(), HostTermination);
    EXPECT_THROW(check.check(), HostTermination);
}

TEST(KeyboardEventCheck, RealSignalsReachTheCheck) {
    KeyboardHook hook;
    platform::MemoryDisplay display;
    KeyboardAndSignalCheck check(hook, display, platform::signal_flags(), [] {});
    platform::SignalHandlers handlers;
    std::raise(SIGINT);
    EXPECT_THROW(check.check(), BreakStop);
    std::raise(SIGHUP);
    EXPECT_THROW(check.check(), HostTermination);
    platform::signal_flags().termination_requested = false;
}

}  // namespace
}  // namespace torvelin::runtime
