/*
 * Drives the terminal keyboard over pseudo-terminals, with a pipe for the one case that must be
 * refused. Bytes written to a pair's master side reach the keyboard on the terminal side, and its
 * handlers store the decoded keys and the end of the input in a shared record. The handlers run
 * apart from the test's thread, so a mutex guards the record and the tests wait on its condition
 * variable. The pair and the record are declared before the keyboard so that they outlive it: its
 * handlers hold a pointer to the record.
 */
#include "platform/terminal/terminal_keyboard.hpp"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace torvelin::platform {
namespace {

// A pseudo-terminal pair: the program's side (the terminal) and the operator's side.
struct Pty {
    int master = -1;
    int terminal = -1;
    Pty() {
        if (openpty(&master, &terminal, nullptr, nullptr, nullptr) != 0) {
            throw std::runtime_error("openpty");
        }
    }
    ~Pty() {
        // A test may close the master itself and set it to -1; closing the same number again could
        // hit a descriptor opened since.
        if (master >= 0) close(master);
        close(terminal);
    }
    termios modes() const {
        termios mode{};
        tcgetattr(terminal, &mode);
        return mode;
    }
    void type(const std::string& bytes) const {
        ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
};

bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::equal(std::begin(a.c_cc), std::end(a.c_cc), b.c_cc);
}

// What the input thread handed over, for the test's thread to wait on.
struct Received {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<KeyEvent> keys;
    bool ended = false;

    TerminalKeyboard::KeyHandler on_keys() {
        return [this](std::span<const KeyEvent> typed) {
            std::lock_guard lock(mutex);
            keys.insert(keys.end(), typed.begin(), typed.end());
            changed.notify_all();
        };
    }
    TerminalKeyboard::Handler on_end() {
        return [this] {
            std::lock_guard lock(mutex);
            ended = true;
            changed.notify_all();
        };
    }
    bool wait_for(std::size_t count) {
        std::unique_lock lock(mutex);
        // The condition is tested before the first sleep, so keys that arrived before the call
        // count too. After five seconds without enough keys the result is false rather than a
        // hang.
        return changed.wait_for(lock, std::chrono::seconds(5),
                                [&] { return keys.size() >= count; });
    }
    bool wait_for_end() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [&] { return ended; });
    }
};

TEST(TerminalKeyboard, RawWhileReadingAndGivenBackOnEveryWayOut) {
    Pty pty;
    const termios before = pty.modes();
    Received received;
    try {
        TerminalKeyboard keyboard(pty.terminal, "xterm", received.on_keys(), received.on_end(),
                                  [] {});
        const termios raw = pty.modes();
        EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG), 0u);
        EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
        EXPECT_EQ(raw.c_oflag, before.c_oflag);  // output is the renderer's, left alone
        // Unwinding destroys the keyboard before the handler below is entered, so the modes
        // compared after it are those its destructor left.
        throw std::runtime_error("a failure unwinding through the keyboard");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(same_modes(pty.modes(), before));

    TerminalKeyboard keyboard(pty.terminal, "xterm", received.on_keys(), received.on_end(), [] {});
    keyboard.restore();
    EXPECT_TRUE(same_modes(pty.modes(), before));
    keyboard.restore();  // and again at the destructor: nothing changes twice
}

TEST(TerminalKeyboard, TypedKeysArriveDecodedALoneEscAfterTheWait) {
    Pty pty;
    Received received;
    TerminalKeyboard keyboard(pty.terminal, "xterm", received.on_keys(), received.on_end(), [] {});
    // Four keys: a, Enter from the carriage return, Ctrl-C (03h) as the break key, and an arrow
    // sequence whose modifier 5 means Ctrl and whose final D means left.
    pty.type("a\r\x03\x1B[1;5D");
    ASSERT_TRUE(received.wait_for(4));
    pty.type("\x1B");  // nothing follows it
    ASSERT_TRUE(received.wait_for(5));
    // The keyboard is still reading, so the keys are compared under the lock.
    std::lock_guard lock(received.mutex);
    const std::vector<KeyEvent> expected = {
        {Key::character, 'a'},
        {Key::enter},
        {Key::break_key, 0, false, true, false},
        {Key::left, 0, false, true, false},
        {Key::escape},
    };
    EXPECT_EQ(received.keys, expected);
}

// A character whose bytes come further apart than the Esc wait is still typed. A lone Esc typed
// on a second terminal at the same time tells when the wait has run out: it arrives only then.
TEST(TerminalKeyboard, ACharacterSplitLongerThanTheEscWaitIsOneKey) {
    Pty pty;
    Pty other;
    Received received;
    Received waited;
    TerminalKeyboard keyboard(pty.terminal, "xterm", received.on_keys(), received.on_end(), [] {});
    TerminalKeyboard clock(other.terminal, "xterm", waited.on_keys(), waited.on_end(), [] {});
    pty.type("\xC3");
    other.type("\x1B");
    ASSERT_TRUE(waited.wait_for(1));
    pty.type("\xA9");
    ASSERT_TRUE(received.wait_for(1));
    std::lock_guard lock(received.mutex);
    // C3 A9 is the UTF-8 form of U+00E9; the key carries the code 0x82 for it, not the Unicode
    // number.
    EXPECT_EQ(received.keys, (std::vector<KeyEvent>{{Key::character, 0x82}}));
}

TEST(TerminalKeyboard, AClosedTerminalEndsTheInput) {
    Pty pty;
    Received received;
    TerminalKeyboard keyboard(pty.terminal, "xterm", received.on_keys(), received.on_end(), [] {});
    close(pty.master);
    pty.master = -1;
    EXPECT_TRUE(received.wait_for_end());
}

TEST(TerminalKeyboard, RefusesWhatIsNotATerminal) {
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    Received received;
    EXPECT_THROW(
        TerminalKeyboard(pipe_ends[0], "xterm", received.on_keys(), received.on_end(), [] {}),
        std::system_error);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
}

}  // namespace
}  // namespace torvelin::platform
