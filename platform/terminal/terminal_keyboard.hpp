#pragma once

#include <termios.h>

#include <functional>
#include <span>
#include <string>
#include <thread>

#include "platform/terminal/key_decoder.hpp"
#include "platform/terminal/key_event.hpp"

namespace torvelin::platform {

// The keyboard of a terminal: the terminal in raw mode (no echo, no line editing, no signals or
// flow control from keys, CR left as CR) and an input thread that reads it, decodes the keys and
// hands each read's keys to the keyboard hook. The terminal's own modes are given back by
// restore() and by the destructor, so every way out of the program leaves them as they were.
class TerminalKeyboard {
public:
    using KeyHandler = std::function<void(std::span<const KeyEvent>)>;
    using Handler = std::function<void()>;

    // The handlers run on the input thread, and what they call must outlive this object.
    // on_end runs once when the terminal gives no more input (it was closed or hung up);
    // on_signal each time handled signals arrived (see signal_wake_fd()), which the thread
    // watches beside the terminal, so that whoever waits for keys also hears of signals.
    // Throws std::system_error when fd is not a terminal.
    TerminalKeyboard(int fd, const std::string& terminal_type, KeyHandler on_keys, Handler on_end,
                     Handler on_signal, const std::string& charset = "UTF-8");
    ~TerminalKeyboard();
    TerminalKeyboard(const TerminalKeyboard&) = delete;
    TerminalKeyboard& operator=(const TerminalKeyboard&) = delete;

    // Stops the input thread and gives the terminal its modes back. Safe to call more than once.
    void restore();

private:
    void read_keys();
    void deliver(const std::vector<KeyEvent>& keys);

    int fd_;
    termios saved_{};
    bool raw_ = false;
    std::size_t bytes_typed_before_ = 0;  // queued before raw mode, read by the input thread
    int wake_read_ = -1;
    int wake_write_ = -1;
    KeyDecoder decoder_;
    KeyHandler on_keys_;
    Handler on_end_;
    Handler on_signal_;
    std::thread reader_;
};

}  // namespace torvelin::platform
