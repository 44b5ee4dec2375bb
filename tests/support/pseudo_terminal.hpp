#pragma once

// A pseudo-terminal for a display under test or under measure: the display writes on its
// terminal side, the test or benchmark reads the other side. Header-only, since the benchmarks
// build none of the support's sources.

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <utility>

#include "platform/terminal/renderer.hpp"

namespace torvelin::testing_support {

class PseudoTerminal {
public:
    explicit PseudoTerminal(platform::TerminalSize size) {
        winsize window = window_of(size);
        if (openpty(&controller_, &terminal_, nullptr, nullptr, &window) != 0)
            throw std::runtime_error("openpty failed");
    }
    ~PseudoTerminal() {
        ::close(controller_);
        if (terminal_ >= 0) ::close(terminal_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // The terminal side, for the display to take over.
    int release_terminal() { return std::exchange(terminal_, -1); }

    void resize(platform::TerminalSize size) {
        const winsize window = window_of(size);
        ::ioctl(controller_, TIOCSWINSZ, &window);
    }

    // What the display has written so far, once it has written nothing more for 50 ms.
    std::string take_output() {
        std::string out;
        pollfd fd{controller_, POLLIN, 0};
        while (::poll(&fd, 1, 50) > 0 && (fd.revents & POLLIN) != 0) {
            char buffer[4096];
            const ssize_t got = ::read(controller_, buffer, sizeof buffer);
            if (got <= 0) break;
            out.append(buffer, static_cast<std::size_t>(got));
        }
        return out;
    }

    // Throws away what the display has written, without waiting: a display that writes more than
    // the terminal holds would block.
    void drain() {
        pollfd fd{controller_, POLLIN, 0};
        char buffer[8192];
        while (::poll(&fd, 1, 0) > 0 && ::read(controller_, buffer, sizeof buffer) > 0) {
        }
    }

private:
    static winsize window_of(platform::TerminalSize size) {
        winsize window{};
        window.ws_row = static_cast<unsigned short>(size.rows);
        window.ws_col = static_cast<unsigned short>(size.columns);
        return window;
    }

    int controller_ = -1;
    int terminal_ = -1;
};

}  // namespace torvelin::testing_support
