#include "platform/host/terminal_handover.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>

namespace torvelin::platform {
namespace {

struct Modes {
    termios own{};
    termios program{};
};

struct ScreenBytes {
    std::atomic<unsigned> version{0};  // odd while the slot is being filled
    char give_back[256];
    std::size_t give_back_length = 0;
    char take_again[64];
    std::size_t take_again_length = 0;
};

// The modes are kept once, before their descriptor is published. The screen bytes change with
// what the screen shows, so they alternate between two slots: a handler reads the slot published
// last, never the one being filled; one on another thread that the display fills past while it
// copies takes the newer slot again.
Modes modes;
std::atomic<int> modes_fd{-1};
ScreenBytes screens[2];
std::atomic<int> screen_slot{-1};
std::atomic<int> screen_fd{-1};
// The screen was given back and not yet taken again: a continue after a stop that the program
// saw, whose bytes (which save the terminal's modes before they set them) must go out once.
std::atomic<bool> screen_given_back{false};

void write_all(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t wrote = ::write(fd, bytes, length);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return;
        bytes += wrote;
        length -= static_cast<std::size_t>(wrote);
    }
}

std::size_t copy_cut(char* into, std::size_t capacity, std::string_view bytes) {
    const std::size_t length = std::min(capacity, bytes.size());
    std::copy_n(bytes.data(), length, into);
    return length;
}

}  // namespace

void keep_terminal_modes(int fd, const termios& own, const termios& program) {
    modes_fd.store(-1);
    modes.own = own;
    modes.program = program;
    modes_fd.store(fd);
}

void forget_terminal_modes() {
    modes_fd.store(-1);
}

void keep_screen_handover(int fd, std::string_view give_back, std::string_view take_again) {
    const int slot = screen_slot.load() == 0 ? 1 : 0;
    ScreenBytes& screen = screens[slot];
    screen.version.fetch_add(1);
    screen.give_back_length = copy_cut(screen.give_back, sizeof screen.give_back, give_back);
    screen.take_again_length = copy_cut(screen.take_again, sizeof screen.take_again, take_again);
    screen.version.fetch_add(1);
    screen_fd.store(fd);
    screen_slot.store(slot);
}

void forget_screen_handover() {
    screen_slot.store(-1);
}

void give_terminal_back() {
    const int saved_errno = errno;
    char give_back[sizeof ScreenBytes::give_back];
    std::size_t length = 0;
    int slot = screen_slot.load();
    for (; slot >= 0; slot = screen_slot.load()) {
        const ScreenBytes& screen = screens[slot];
        const unsigned version = screen.version.load();
        length = std::min(screen.give_back_length, sizeof give_back);
        std::copy_n(screen.give_back, length, give_back);
        if (version % 2 == 0 && screen.version.load() == version) break;
    }
    if (slot >= 0) {
        write_all(screen_fd.load(), give_back, length);
        screen_given_back.store(true);
    }
    if (const int fd = modes_fd.load(); fd >= 0) tcsetattr(fd, TCSADRAIN, &modes.own);
    errno = saved_errno;
}

void take_terminal_again() {
    const int saved_errno = errno;
    if (const int fd = modes_fd.load(); fd >= 0) tcsetattr(fd, TCSANOW, &modes.program);
    const int slot = screen_slot.load();
    if (slot >= 0 && screen_given_back.exchange(false)) {
        const ScreenBytes& screen = screens[slot];
        write_all(screen_fd.load(), screen.take_again, screen.take_again_length);
    }
    errno = saved_errno;
}

}  // namespace torvelin::platform
