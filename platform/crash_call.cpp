/*
 * Keeps one system call ready in static storage, so that a signal handler can make it without
 * allocating. The descriptor doubles as the mark that a call is there: it is published last, and
 * -1 means none.
 */
#include "platform/crash_call.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace torvelin::platform {
namespace {

struct CrashCall {
    bool is_ioctl = false;
    unsigned long request = 0;
    unsigned char argument[64]{};
    off_t offset = 0;
};

// The call is written while its descriptor is unpublished: a handler that runs meanwhile sees
// -1 and makes no half-written call.
CrashCall kept;
std::atomic<int> kept_fd{-1};
// An atomic built on a lock could hang a handler that interrupted the lock's holder.
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

void keep_crash_ioctl(int fd, unsigned long request, const void* argument, std::size_t size) {
    kept_fd.store(-1);
    kept = CrashCall{.is_ioctl = true, .request = request};
    const auto* bytes = static_cast<const unsigned char*>(argument);
    // A size of 80 copies 64 bytes; a size of 4 leaves the other 60 zero from the reset above.
    std::copy_n(bytes, std::min(size, sizeof kept.argument), kept.argument);
    kept_fd.store(fd);
}

void keep_crash_pwrite(int fd, std::uint8_t byte, off_t offset) {
    kept_fd.store(-1);
    kept = CrashCall{.is_ioctl = false, .offset = offset};
    kept.argument[0] = byte;
    kept_fd.store(fd);
}

void forget_crash_call(int fd) {
    // With 5 kept, forgetting 3 fails the comparison and leaves the call for 5 in place.
    int expected = fd;
    kept_fd.compare_exchange_strong(expected, -1);
}

void make_crash_call() noexcept {
    // Taken and cleared in one step, so a second crash finds -1 and does not repeat the call.
    const int fd = kept_fd.exchange(-1);
    if (fd < 0) return;
    const int saved_errno = errno;
    if (kept.is_ioctl) {
        ::ioctl(fd, kept.request, kept.argument);
    } else {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, kept.argument, 1, kept.offset);
    }
    errno = saved_errno;
}

}  // namespace torvelin::platform
