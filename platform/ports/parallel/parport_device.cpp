#include "platform/ports/parallel/parport_device.hpp"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>

#include "language/words.hpp"
#include "platform/crash_call.hpp"
#include "platform/interrupted_calls.hpp"
#include "platform/ports/ioctl_retrying.hpp"
#include "platform/ports/parallel/port_holders.hpp"
#include "platform/ports/port_failure.hpp"
#include "platform/setup_error.hpp"

// The kernel's name for the thread a timer signals; the C library keeps it under another.
#ifndef sigev_notify_thread_id
#define sigev_notify_thread_id _sigev_un._tid
#endif

namespace torvelin::platform {

// Said on standard error, in the user's language.
using language::in_users_language::words;

namespace {

constexpr unsigned parport_major = 99;

// How often a waiting claim wakes to look at the time and at the user's requests.
constexpr long claim_tick_ns = 50'000'000;

// The ticks carry this address, so that a SIGALRM that someone sends meanwhile is told from them.
const char claim_tick_mark = 0;
// What SIGALRM did before the claim took it (one claim runs at a time): what a SIGALRM that is
// no tick is given to.
struct sigaction before_claim {};

extern "C" void on_claim_tick(int number, siginfo_t* info, void* context) {
    if (info->si_code == SI_TIMER && info->si_value.sival_ptr == &claim_tick_mark) return;
    if ((before_claim.sa_flags & SA_SIGINFO) != 0) {
        before_claim.sa_sigaction(number, info, context);
    } else if (before_claim.sa_handler != SIG_DFL && before_claim.sa_handler != SIG_IGN) {
        before_claim.sa_handler(number);
    }
}

// The driver's claim sleeps until the port is free and only a signal wakes it (with EINTR).
// While one claim is under way, this thread gets SIGALRM every tick, handled without restart.
// Deleting the timer delivers any tick still pending before the handler is given back. A
// ticker that cannot be set up throws PortFailure: a claim without its ticks could sleep for
// ever, deaf to the user's requests.
class ClaimTicker {
public:
    explicit ClaimTicker(const std::string& device) {
        take_signal(device);
        sigevent event{};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = SIGALRM;
        event.sigev_value.sival_ptr = const_cast<char*>(&claim_tick_mark);
        event.sigev_notify_thread_id = gettid();
        if (timer_create(CLOCK_MONOTONIC, &event, &timer_) != 0) {
            const int error = errno;
            give_back_signal();
            throw failure(device, words("wake-up timer"), error);
        }
        const itimerspec every_tick{{0, claim_tick_ns}, {0, claim_tick_ns}};
        if (timer_settime(timer_, 0, &every_tick, nullptr) != 0) {
            const int error = errno;
            timer_delete(timer_);
            give_back_signal();
            throw failure(device, words("wake-up timer"), error);
        }
    }
    ~ClaimTicker() {
        timer_delete(timer_);
        give_back_signal();
    }
    ClaimTicker(const ClaimTicker&) = delete;
    ClaimTicker& operator=(const ClaimTicker&) = delete;

private:
    static PortFailure failure(const std::string& device, const char* what, int error) {
        return PortFailure(device + ": " + words("claim") + ": " + what + ": " +
                           words.system_error(error));
    }

    void take_signal(const std::string& device) {
        struct sigaction action {};
        sigemptyset(&action.sa_mask);
        action.sa_sigaction = on_claim_tick;
        action.sa_flags = SA_SIGINFO;
        if (sigaction(SIGALRM, nullptr, &before_claim) != 0 ||
            sigaction(SIGALRM, &action, &previous_action_) != 0)
            throw failure(device, words("wake-up signal"), errno);
        sigset_t alarm;
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        if (const int error = pthread_sigmask(SIG_UNBLOCK, &alarm, &previous_mask_); error != 0) {
            sigaction(SIGALRM, &previous_action_, nullptr);
            throw failure(device, words("wake-up signal"), error);
        }
    }

    void give_back_signal() {
        pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
        sigaction(SIGALRM, &previous_action_, nullptr);
    }

    struct sigaction previous_action_ {};
    sigset_t previous_mask_{};
    timer_t timer_{};
};

}  // namespace

ParportDevice::ParportDevice(std::string device, ClaimWait wait, std::filesystem::path driver_dir)
    : device_(std::move(device)), wait_(std::move(wait)), driver_dir_(std::move(driver_dir)) {
    fd_ = ::open(device_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0) {
        const int error = errno;
        std::string cause = device_ + ": " + words.system_error(error);
        if (error == EACCES || error == EPERM) {
            cause += words(
                " (members of the lp group may use the port: sudo adduser $USER lp, then log in "
                "again)");
        }
        throw SetupError(cause);
    }
    // The driver answers this one without a claim, even with no port behind the device;
    // anything else (a plain file, another kind of device) refuses it.
    int mode = 0;
    if (ioctl_retrying(fd_, PPGETMODE, &mode) < 0) {
        const int error = errno;
        ::close(fd_);
        throw SetupError(
            device_ + ": " +
            language::fill(words("no parallel-port device ({1})"), {words.system_error(error)}));
    }
    // The driver's device parportN is the character device of major 99 and minor N.
    struct stat status {};
    if (::fstat(fd_, &status) == 0 && S_ISCHR(status.st_mode) &&
        major(status.st_rdev) == parport_major) {
        port_number_ = static_cast<int>(minor(status.st_rdev));
    }
}

// The card goes unpowered before the port does: the port keeps the last data written, which
// after a reading powers the card.
ParportDevice::~ParportDevice() {
    if (claimed_ && last_data_ != card_at_rest) {
        unsigned char rest = card_at_rest;
        ioctl_retrying(fd_, PPWDATA, &rest);
    }
    release();
    ::close(fd_);
}

void ParportDevice::fail(const char* request) const {
    end_if_given_up(errno);
    throw PortFailure(device_ + ": " + request + ": " + words.system_error(errno));
}

bool ParportDevice::claim() {
    if (claimed_) return true;
    const auto deadline = std::chrono::steady_clock::now() + wait_.patience;
    {
        ClaimTicker ticker(device_);
        for (;;) {
            if (wait_.stop_waiting && wait_.stop_waiting()) return false;
            if (::ioctl(fd_, PPCLAIM) == 0) break;
            if (errno == ENXIO) refuse_registration();
            if (errno != EINTR) fail(words("claim"));
            // The interrupted claim leaves this file's device on the port's wait list, and the
            // driver would queue it there once more at each new claim on the same file: a
            // device queued twice stays on the list after the file is closed, and the driver
            // trips over it when the holder lets go. Closing the file takes the device off the
            // list; every new try is made on a file of its own.
            reopen();
            if (std::chrono::steady_clock::now() >= deadline) {
                const auto seconds =
                    std::chrono::duration_cast<std::chrono::duration<double>>(wait_.patience);
                char waited[32];
                std::snprintf(waited, sizeof waited, "%g s", seconds.count());
                throw PortFailure(device_ + ": " +
                                  language::fill(words("held by another program or by the "
                                                       "printer driver lp (given up after {1})"),
                                                 {waited}));
            }
        }
    }
    claimed_ = true;
    const unsigned char rest = card_at_rest;
    keep_crash_ioctl(fd_, PPWDATA, &rest, sizeof rest);
    check_port_still_there();
    return true;
}

// The driver registers a file's user of the port at its first claim, and refuses (ENXIO) when
// there is no port, or when another user registered with the port for itself alone.
void ParportDevice::refuse_registration() const {
    const int error = errno;
    unsigned int modes = 0;
    if (ioctl_retrying(fd_, PPGETMODES, &modes) < 0) {
        throw PortFailure(device_ + ": " +
                          language::fill(words("no parallel port behind this device ({1})"),
                                         {words.system_error(error)}));
    }
    throw PortFailure(device_ + ": " +
                      language::fill(words("held exclusively by {1}"),
                                     {exclusive_holder_text(driver_dir_, port_number_)}));
}

void ParportDevice::reopen() {
    ::close(fd_);
    do {
        fd_ = ::open(device_.c_str(), O_RDWR | O_CLOEXEC);
    } while (fd_ < 0 && retry_call(errno));
    if (fd_ < 0) fail(words("claim: reopening the device"));
}

void ParportDevice::release() {
    if (!claimed_) return;
    forget_crash_call(fd_);
    ioctl_retrying(fd_, PPRELEASE, nullptr);
    claimed_ = false;
}

void ParportDevice::check_available() {
    if (claimed_) {
        check_port_still_there();
    } else if (claim()) {
        release();
    }
}

// A removed port keeps answering every request of its holder, with 00h for every read; only the
// driver's list of ports, which the mode query looks the port up in, has lost it.
void ParportDevice::check_port_still_there() const {
    unsigned int modes = 0;
    if (ioctl_retrying(fd_, PPGETMODES, &modes) == 0) return;
    if (errno == ENODEV) {
        throw PortFailure(device_ + ": " +
                          words("the parallel port is gone (adapter unplugged or driver "
                                "unloaded)"));
    }
    fail(words("mode query"));
}

void ParportDevice::write_register(ParallelRegister which, std::uint8_t value) {
    if (!claim()) return;
    unsigned char byte = value;
    switch (which) {
        case ParallelRegister::data:
            if (ioctl_retrying(fd_, PPWDATA, &byte) < 0) fail(words("data write"));
            last_data_ = byte;
            return;
        case ParallelRegister::control:
            if (ioctl_retrying(fd_, PPWCONTROL, &byte) < 0) fail(words("control write"));
            return;
        case ParallelRegister::status:
            return;
    }
}

std::uint8_t ParportDevice::read_register(ParallelRegister which) {
    if (!claim()) return 0x00;
    unsigned char byte = 0;
    switch (which) {
        case ParallelRegister::data:
            if (ioctl_retrying(fd_, PPRDATA, &byte) < 0) fail(words("data read"));
            break;
        case ParallelRegister::status:
            if (ioctl_retrying(fd_, PPRSTATUS, &byte) < 0) fail(words("status read"));
            break;
        case ParallelRegister::control:
            if (ioctl_retrying(fd_, PPRCONTROL, &byte) < 0) fail(words("control read"));
            break;
    }
    // A removed port reads 00h in every register; a live reader never gives 00h while a card is
    // in (its presence bit is set), so only this value, rare in a reading, costs a question.
    if (byte == 0x00) check_port_still_there();
    return byte;
}

}  // namespace torvelin::platform
