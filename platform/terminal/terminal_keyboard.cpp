#include "platform/terminal/terminal_keyboard.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/host/signals.hpp"
#include "platform/host/terminal_handover.hpp"

namespace torvelin::platform {
namespace {

[[noreturn]] void fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

termios raw_mode(termios mode) {
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    mode.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    return mode;
}

}  // namespace

TerminalKeyboard::TerminalKeyboard(int fd, const std::string& terminal_type, KeyHandler on_keys,
                                   Handler on_end, Handler on_signal, const std::string& charset)
    : fd_(fd),
      decoder_(terminal_type, charset),
      on_keys_(std::move(on_keys)),
      on_end_(std::move(on_end)),
      on_signal_(std::move(on_signal)) {
    if (tcgetattr(fd_, &saved_) != 0) fail("reading the terminal's modes");
    int wake[2];
    if (pipe2(wake, O_CLOEXEC) != 0) fail("making the keyboard's stop pipe");
    wake_read_ = wake[0];
    wake_write_ = wake[1];
    const termios raw = raw_mode(saved_);
    // Keys typed before the start stay queued: they are read as if typed now.
    if (tcsetattr(fd_, TCSANOW, &raw) != 0) {
        const int error = errno;
        close(wake_read_);
        close(wake_write_);
        throw std::system_error(error, std::generic_category(), "setting the terminal's modes");
    }
    raw_ = true;
    keep_terminal_modes(fd_, saved_, raw);
    // What was typed before has been through the terminal's own line rules: its Enter keys
    // arrive as line feeds, which are carriage returns again here.
    int queued = 0;
    if ((saved_.c_iflag & ICRNL) != 0 && ioctl(fd_, FIONREAD, &queued) == 0 && queued > 0)
        bytes_typed_before_ = static_cast<std::size_t>(queued);
    try {
        reader_ = std::thread([this] {
            // Named for whoever lists the program's threads (ps -L, top -H, a debugger).
            pthread_setname_np(pthread_self(), "keyboard");
            // A failure on the input thread must not end the process with the terminal raw:
            // the input ends instead, and the program with it.
            try {
                read_keys();
            } catch (...) {
                on_end_();
            }
        });
    } catch (...) {
        restore();
        close(wake_read_);
        close(wake_write_);
        throw;
    }
}

TerminalKeyboard::~TerminalKeyboard() {
    restore();
    close(wake_read_);
    close(wake_write_);
}

void TerminalKeyboard::restore() {
    if (reader_.joinable()) {
        const char stop = 0;
        while (write(wake_write_, &stop, 1) < 0 && errno == EINTR) {
        }
        reader_.join();
    }
    if (raw_) {
        forget_terminal_modes();
        tcsetattr(fd_, TCSANOW, &saved_);
        raw_ = false;
    }
}

void TerminalKeyboard::read_keys() {
    for (;;) {
        // A negative descriptor (no signal handlers) is left out by poll().
        pollfd watched[3] = {
            {fd_, POLLIN, 0}, {wake_read_, POLLIN, 0}, {signal_wake_fd(), POLLIN, 0}};
        // Held bytes of a sequence (a lone Esc) are taken as they stand when nothing follows.
        const int timeout = decoder_.holds_partial_sequence()
                                ? static_cast<int>(decoder_.sequence_wait().count())
                                : -1;
        const int ready = poll(watched, 3, timeout);
        if (ready < 0) {
            if (errno == EINTR) continue;
            on_end_();
            return;
        }
        if (watched[1].revents != 0) return;
        if (watched[2].revents != 0) {
            drain_signal_wakes();
            on_signal_();
            if (watched[0].revents == 0) continue;
        }
        if (ready == 0) {
            deliver(decoder_.force());
            continue;
        }
        char bytes[512];
        const ssize_t count = read(fd_, bytes, sizeof bytes);
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (count <= 0) {
            deliver(decoder_.force());
            on_end_();
            return;
        }
        for (ssize_t i = 0; i < count && bytes_typed_before_ > 0; ++i, --bytes_typed_before_) {
            if (bytes[i] == '\n') bytes[i] = '\r';
        }
        deliver(decoder_.feed({bytes, static_cast<std::size_t>(count)}));
    }
}

void TerminalKeyboard::deliver(const std::vector<KeyEvent>& keys) {
    if (!keys.empty()) on_keys_(keys);
}

}  // namespace torvelin::platform
