/*
 * Each wait sets up an inotify watch first, tests its condition once, and then tests it again
 * after every batch of events until it holds or the deadline passes. The events serve only as
 * wake-ups: their contents are never examined, and the condition is always judged from the file or
 * pipe itself. The deadline is fixed at the start, so a stream of unrelated events cannot prolong
 * the wait.
 */
#include "tests/support/file_events.hpp"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "tests/support/program_runs.hpp"

namespace torvelin::testing_support {

namespace {

using Clock = std::chrono::steady_clock;

// Reads the events queued on the descriptor, waiting until the deadline for the first one; false
// when none came in time.
bool take_events(int events, Clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd ready{events, POLLIN, 0};
        // The cast cut off the fraction of a millisecond, so one is added to keep poll from waking
        // just short of the deadline: 250.7 ms left gives 250, and poll waits 251.
        const int got = ::poll(&ready, 1, static_cast<int>(left.count()) + 1);
        // A signal cut the wait short; go round again with the time that is left.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        alignas(inotify_event) char buffer[4096];
        // Events beyond the buffer stay queued and make the next call return at once.
        if (::read(events, buffer, sizeof buffer) > 0) return true;
    }
}

}  // namespace

bool wait_for_file(const std::filesystem::path& file,
                   const std::function<bool(const std::string&)>& holds,
                   std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    const int events = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (events < 0) throw std::runtime_error("inotify_init1 failed");
    // The directory's events, since the file may not be there yet; watched before the first look,
    // so that no change between the look and the wait goes unseen.
    const std::filesystem::path directory = file.parent_path().empty() ? "." : file.parent_path();
    if (::inotify_add_watch(events, directory.c_str(),
                            IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
        ::close(events);
        throw std::runtime_error("inotify_add_watch failed on " + directory.string());
    }
    // This first look happens even with a timeout of zero.
    bool held = holds(read_file(file));
    while (!held && take_events(events, deadline)) held = holds(read_file(file));
    ::close(events);
    return held;
}

bool wait_for_file_text(const std::filesystem::path& file, const std::string& text,
                        std::chrono::milliseconds timeout) {
    return wait_for_file(
        file,
        [&text](const std::string& contents) { return contents.find(text) != std::string::npos; },
        timeout);
}

bool wait_for_pipe_bytes(int reader, int bytes, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    const int events = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    // The /proc link leads to the pipe itself, so writes through its other end raise events on
    // this watch.
    const std::string pipe = "/proc/self/fd/" + std::to_string(reader);
    if (events < 0 || ::inotify_add_watch(events, pipe.c_str(), IN_MODIFY) < 0)
        throw std::runtime_error("cannot watch the writes to " + pipe);
    const auto holds = [reader, bytes] {
        int queued = 0;
        // FIONREAD tells how many bytes are queued without taking them from the reader.
        return ::ioctl(reader, FIONREAD, &queued) == 0 && queued >= bytes;
    };
    bool held = holds();
    while (!held && take_events(events, deadline)) held = holds();
    ::close(events);
    return held;
}

}  // namespace torvelin::testing_support
