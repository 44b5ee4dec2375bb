#include "platform/terminal/terminal_display.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/host/terminal_handover.hpp"
#include "platform/interrupted_calls.hpp"
#include "platform/setup_error.hpp"
#include "platform/terminal/terminal_charset.hpp"
#include "platform/terminal/terminal_view.hpp"

namespace torvelin::platform {

std::unique_ptr<TerminalDisplay> TerminalDisplay::open_terminal(SignalFlags& signals,
                                                                RefreshDeadline* refresh) {
    int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    // A copy, since the display closes its descriptor and standard output stays the program's.
    if (fd < 0 && ::isatty(STDOUT_FILENO) == 1) fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) return nullptr;
    // Inside tmux the bytes reach tmux, whatever terminal TERM names. GNU screen started from a
    // tmux pane hands TMUX on to its windows although it stands between (and erases in the
    // default colours): where it says so (STY), that the bytes reach tmux is not known.
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    const bool under_tmux = set("TMUX") && !set("STY");
    TerminalSequences sequences = TerminalSequences::for_terminal(
        nullptr, under_tmux, terminal_charset([](const char* name) { return std::getenv(name); }));
    if (!sequences.cannot_draw.empty()) {
        ::close(fd);
        if (::isatty(STDOUT_FILENO) == 1) throw SetupError(sequences.cannot_draw);
        return nullptr;
    }
    return std::make_unique<TerminalDisplay>(fd, Renderer(std::move(sequences)), signals, refresh);
}

TerminalDisplay::TerminalDisplay(int fd, Renderer renderer, SignalFlags& signals,
                                 RefreshDeadline* refresh)
    : fd_(fd),
      renderer_(std::move(renderer)),
      signals_(signals),
      refresh_(refresh),
      size_(query_size()) {
    if (refresh_ != nullptr) refresh_->shown_by([this] { present(); });
}

TerminalDisplay::~TerminalDisplay() {
    try {
        finish();
    } catch (...) {
        // Out of memory while leaving: the terminal keeps what it shows.
    }
    if (refresh_ != nullptr) refresh_->shown_by({});
    ::close(fd_);
}

TerminalSize TerminalDisplay::query_size() const {
    winsize size{};
    // A terminal that does not know its size is taken for the screen's.
    if (::ioctl(fd_, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return {};
    return {size.ws_row, size.ws_col};
}

void TerminalDisplay::present() {
    // Cleared before the size is read, so that a resize during the redraw comes again.
    if (signals_.resize_pending.exchange(false)) {
        size_ = query_size();
        shown_.reset();
    }
    oldest_change_unshown_.reset();
    if (refresh_ != nullptr) refresh_->clear();
    const Frame& next = frame_in_view(frame_, size_, view_);
    // Lending the terminal to the shell (a stop, a fatal signal) leaves it as the end does, the
    // prompt right below what the screen shows, so the way depends on what it shows. It is kept
    // before the drawing goes out, so that a signal never finds a drawn screen without it.
    if (std::string give_back = renderer_.leave(next, size_) + renderer_.modes_off();
        !shown_ || give_back != handover_) {
        keep_screen_handover(fd_, give_back, renderer_.modes_on());
        handover_ = std::move(give_back);
    }
    std::string bytes = presented_ ? std::string() : renderer_.modes_on();
    presented_ = true;
    bytes += renderer_.update(shown_ ? &*shown_ : nullptr, next, size_);
    write_all(bytes);
    shown_ = next;
}

void TerminalDisplay::bell() {
    write_all(renderer_.bell());
}

void TerminalDisplay::finish() {
    if (finished_) return;
    finished_ = true;
    forget_screen_handover();
    // A program that never showed anything leaves the terminal as it found it.
    if (!presented_) return;
    present();
    write_all(renderer_.leave(*shown_, size_) + renderer_.modes_off());
}

void TerminalDisplay::write_all(const std::string& bytes) {
    std::size_t done = 0;
    while (!broken_ && done < bytes.size()) {
        const ssize_t wrote = ::write(fd_, bytes.data() + done, bytes.size() - done);
        ++write_calls_;
        if (wrote < 0 && retry_call(errno)) continue;
        if (wrote <= 0) {
            broken_ = true;
            break;
        }
        done += static_cast<std::size_t>(wrote);
        bytes_written_ += static_cast<std::size_t>(wrote);
    }
}

}  // namespace torvelin::platform
