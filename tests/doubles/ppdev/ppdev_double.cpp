// A stand-in for the Linux parallel-port driver, preloaded into runs of the built program. It
// answers open, ioctl and close on the device paths a test names as the driver does, with the
// simulated connector wired behind the port's pins, and it stands in for the port device
// (/dev/port) the same way through pread and pwrite.
//
// TORVELIN_PPDEV_DOUBLE lists the devices, separated by ';': a path, then options after commas:
//   base=N           the port's base address in the log (decimal; default 888)
//   card=FILE        the card in the connector (default: none)
//   held=FROM-UNTIL  another holder has the port from FROM to UNTIL ms after the start (UNTIL
//                    left out: for ever); a claim meanwhile sleeps until a signal or UNTIL
//   held=while:FILE  another holder has the port while FILE exists, so that a test takes and
//                    gives back the port when the dialogue is where it wants it; a claim
//                    meanwhile sleeps until a signal
//   removed_after=N  the port is removed after N register accesses: every request still
//                    succeeds, reads give 00h, writes go nowhere, the mode query finds no port
//   taken_out_after=N  the card is pulled out after N register accesses: the status register
//                    reads its presence bit 7 and its data bit 6 as 0 from then on
//   taken_out_while=FILE  the card is out in the same way while FILE exists, so that a test
//                    outside the program (the kernel rig, whose program runs in a guest) pulls
//                    it and puts it back when it chooses
//   no_port          a device node with no port behind it: the claim fails with ENXIO
//   exclusive        another user registered with the port for itself alone: the claim fails
//                    with ENXIO, as without a port, but the port is there for the mode query
//   refuse=ERRNO     open fails with ENOENT, EACCES or ENODEV
//   devport          the path is the port device: pread/pwrite of one byte at the port number
//   number=N         the port's number, N of parportN: the device is the character device of
//                    major 99 and minor N (default: the digits that end the path, else 0)
// TORVELIN_PPDEV_DOUBLE_LOG names a file that gets one line per access that reaches a pin
// ("W 0378 FA", "R 0379 BF") and one per claim and release ("claim PATH", "release PATH"), and
// one as a claim begins to sleep behind another holder ("wait PATH"), for a test to act on.
// What would leave the real driver unsound gets a line "FAULT ..." there: a claim on a file whose
// claim a signal interrupted (the driver then queues the file's device on the port's wait list a
// second time, and trips over the freed device once the file is closed).
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "card_image/card_image.hpp"
#include "platform/ports/sim/sim_connector.hpp"
#include "tests/doubles/double_settings.hpp"
#include "tests/doubles/preloaded_calls.hpp"

namespace {

using torvelin::doubles::errno_named;
using torvelin::doubles::next;
using torvelin::doubles::setting_entries;

using Clock = std::chrono::steady_clock;
using torvelin::platform::SimConnector;

const Clock::time_point start = Clock::now();

struct Device {
    std::string path;
    std::uint16_t base = 888;
    std::optional<torvelin::card_image::CardBits> card;
    std::chrono::milliseconds held_from{-1};
    std::optional<std::chrono::milliseconds> held_until;  // none: for ever
    std::string held_while;
    long removed_after = -1;
    long taken_out_after = -1;
    std::string taken_out_while;
    bool no_port = false;
    bool exclusive = false;
    int refuse = 0;
    bool devport = false;
    unsigned number = 0;

    // The driver's state of the port.
    std::unique_ptr<SimConnector> pins;
    std::uint8_t data = 0;
    std::uint8_t control = 0;
    long accesses = 0;
    bool removed = false;
};

// One open file of a device, as the driver keeps it per open.
struct OpenFile {
    Device* device;
    bool registered = false;  // the driver registers on the first claim
    bool claimed = false;
    bool claim_interrupted = false;  // its device stays on the port's wait list
};

std::recursive_mutex lock;
std::vector<std::unique_ptr<Device>>* devices = nullptr;
std::map<int, OpenFile>* open_files = nullptr;
torvelin::doubles::RecordFile recorded;

void configure() {
    devices = new std::vector<std::unique_ptr<Device>>();
    open_files = new std::map<int, OpenFile>();
    for (const auto& [path, options] : setting_entries("TORVELIN_PPDEV_DOUBLE")) {
        auto device = std::make_unique<Device>();
        device->path = path;
        const std::size_t digits = device->path.find_last_not_of("0123456789") + 1;
        if (digits < device->path.size())
            device->number = static_cast<unsigned>(std::stoul(device->path.substr(digits)));
        for (const auto& [key, value] : options) {
            if (key == "base") device->base = static_cast<std::uint16_t>(std::stoul(value));
            if (key == "card") device->card = torvelin::card_image::read_card_image(value);
            if (key == "held" && value.starts_with("while:")) {
                device->held_while = value.substr(6);
            } else if (key == "held") {
                const std::size_t dash = value.find('-');
                device->held_from = std::chrono::milliseconds(std::stol(value.substr(0, dash)));
                if (dash != std::string::npos && dash + 1 < value.size())
                    device->held_until =
                        std::chrono::milliseconds(std::stol(value.substr(dash + 1)));
            }
            if (key == "removed_after") device->removed_after = std::stol(value);
            if (key == "taken_out_after") device->taken_out_after = std::stol(value);
            if (key == "taken_out_while") device->taken_out_while = value;
            if (key == "no_port") device->no_port = true;
            if (key == "exclusive") device->exclusive = true;
            if (key == "refuse") device->refuse = errno_named(value);
            if (key == "devport") device->devport = true;
            if (key == "number") device->number = static_cast<unsigned>(std::stoul(value));
        }
        device->pins = std::make_unique<SimConnector>(device->card);
        devices->push_back(std::move(device));
    }
    recorded.open_named_by("TORVELIN_PPDEV_DOUBLE_LOG");
}

Device* device_at(const char* path) {
    if (devices == nullptr) configure();
    for (auto& device : *devices) {
        if (device->path == path) return device.get();
    }
    return nullptr;
}

OpenFile* open_file(int fd) {
    if (open_files == nullptr) return nullptr;
    const auto found = open_files->find(fd);
    return found == open_files->end() ? nullptr : &found->second;
}

// --- The port ------------------------------------------------------------------------------

// Whether the card is out of the connector now, by either of the two settings.
bool card_taken_out(const Device& device) {
    if (device.taken_out_after >= 0 && device.accesses > device.taken_out_after) return true;
    return !device.taken_out_while.empty() && ::access(device.taken_out_while.c_str(), F_OK) == 0;
}

// Counts an access that reaches the port; false once the port has been removed.
bool reaches_port(Device& device) {
    if (device.removed) return false;
    if (device.removed_after >= 0 && device.accesses >= device.removed_after) {
        device.removed = true;
        return false;
    }
    ++device.accesses;
    return true;
}

void write_port(Device& device, std::uint16_t port, std::uint8_t value) {
    if (!reaches_port(device)) return;
    recorded.line("W %04X %02X\n", port, value);
    if (port == device.base) {
        device.data = value;
        device.pins->write(device.base, value);
    } else if (port == static_cast<std::uint16_t>(device.base + 2)) {
        device.control = value;
    }
}

// What the port gives at a port number; a port number no port decodes reads FFh.
std::uint8_t read_port(Device& device, std::uint16_t port) {
    if (!reaches_port(device)) return 0x00;
    std::uint8_t value = 0xFF;
    if (port == device.base) value = device.data;
    if (port == static_cast<std::uint16_t>(device.base + 1)) {
        value = device.pins->read(static_cast<std::uint16_t>(device.base + 1));
        if (card_taken_out(device)) value &= 0x3F;
    }
    if (port == static_cast<std::uint16_t>(device.base + 2)) value = device.control;
    recorded.line("R %04X %02X\n", port, value);
    return value;
}

bool held_by_another(const Device& device) {
    if (!device.held_while.empty()) return ::access(device.held_while.c_str(), F_OK) == 0;
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    return device.held_from.count() >= 0 && now >= device.held_from &&
           (!device.held_until || now < *device.held_until);
}

// The driver's claim: it sleeps while another holder has the port, until that holder lets go
// or a signal comes (EINTR; the claim stays queued, so the next one gets the port once free).
int claim(OpenFile& file, std::unique_lock<std::recursive_mutex>& guard) {
    Device& device = *file.device;
    if (file.claimed) return EINVAL;
    if (file.claim_interrupted)
        recorded.line("FAULT claim after an interrupted claim on the same file %s\n",
                      device.path.c_str());
    if (!file.registered) {
        if (device.no_port || device.exclusive) return ENXIO;
        file.registered = true;
    }
    while (held_by_another(device)) {
        timespec pause{3600, 0};
        if (device.held_until) {
            const auto left = start + *device.held_until - Clock::now();
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            pause = {static_cast<time_t>(ns / 1'000'000'000),
                     static_cast<long>(ns % 1'000'000'000)};
        }
        recorded.line("wait %s\n", device.path.c_str());
        guard.unlock();
        const int slept = nanosleep(&pause, nullptr);
        const int error = errno;
        guard.lock();
        if (slept != 0 && error == EINTR) {
            file.claim_interrupted = true;
            return EINTR;
        }
    }
    file.claimed = true;
    recorded.line("claim %s\n", device.path.c_str());
    return 0;
}

void release(OpenFile& file) {
    file.claimed = false;
    recorded.line("release %s\n", file.device->path.c_str());
}

int ppdev_ioctl(OpenFile& file, unsigned long request, void* argument,
                std::unique_lock<std::recursive_mutex>& guard) {
    Device& device = *file.device;
    auto* byte = static_cast<unsigned char*>(argument);
    switch (request) {
        case PPCLAIM:
            return claim(file, guard);
        case PPEXCL:
            return file.registered ? EINVAL : 0;
        case PPGETMODE:
            *static_cast<int*>(argument) = IEEE1284_MODE_COMPAT;
            return 0;
        case PPGETMODES:
            if (device.no_port || device.removed) return ENODEV;
            *static_cast<unsigned int*>(argument) = PARPORT_MODE_PCSPP;
            return 0;
        default:
            break;
    }
    if (!file.claimed) return EINVAL;
    switch (request) {
        case PPRELEASE:
            release(file);
            return 0;
        case PPWDATA:
            write_port(device, device.base, *byte);
            return 0;
        case PPWCONTROL:
            write_port(device, static_cast<std::uint16_t>(device.base + 2), *byte);
            return 0;
        case PPRDATA:
            *byte = read_port(device, device.base);
            return 0;
        case PPRSTATUS:
            *byte = read_port(device, static_cast<std::uint16_t>(device.base + 1));
            return 0;
        case PPRCONTROL:
            *byte = read_port(device, static_cast<std::uint16_t>(device.base + 2));
            return 0;
        default:
            return EINVAL;
    }
}

int open_device(const char* path, int flags, mode_t mode, torvelin::doubles::OpenCall real) {
    Device* device = nullptr;
    {
        std::lock_guard guard(lock);
        device = device_at(path);
    }
    if (device == nullptr) return real(path, flags, mode);
    if (device->refuse != 0 || device->removed) {
        errno = device->refuse != 0 ? device->refuse : ENOENT;
        return -1;
    }
    const int fd = real("/dev/null", O_RDWR | (flags & O_CLOEXEC), 0);
    if (fd < 0) return fd;
    std::lock_guard guard(lock);
    (*open_files)[fd] = OpenFile{device};
    return fd;
}

// What the program learns of an open parallel-port device: the driver's character device,
// parportN being major 99 and minor N. False for a descriptor that is none of the double's.
template <typename Status>
bool device_status(int fd, Status* status) {
    std::lock_guard guard(lock);
    const OpenFile* file = open_file(fd);
    if (file == nullptr || file->device->devport) return false;
    *status = {};
    status->st_mode = S_IFCHR | 0660;
    status->st_rdev = makedev(99, file->device->number);
    return true;
}

}  // namespace

extern "C" {

TORVELIN_DOUBLE_OPEN(open, open_device)
TORVELIN_DOUBLE_OPEN(open64, open_device)

int close(int fd) {
    static const auto real = next<int (*)(int)>("close");
    {
        std::lock_guard guard(lock);
        if (OpenFile* file = open_file(fd)) {
            if (file->claimed) release(*file);
            open_files->erase(fd);
        }
    }
    return real(fd);
}

int ioctl(int fd, unsigned long request, ...) {
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    static const auto real = next<int (*)(int, unsigned long, ...)>("ioctl");
    std::unique_lock guard(lock);
    OpenFile* file = open_file(fd);
    if (file == nullptr || file->device->devport) {
        guard.unlock();
        return real(fd, request, argument);
    }
    const int error = ppdev_ioctl(*file, request, argument, guard);
    if (error == 0) return 0;
    errno = error;
    return -1;
}

int fstat(int fd, struct stat* status) {
    static const auto real = next<int (*)(int, struct stat*)>("fstat");
    return device_status(fd, status) ? 0 : real(fd, status);
}

int fstat64(int fd, struct stat64* status) {
    static const auto real = next<int (*)(int, struct stat64*)>("fstat64");
    return device_status(fd, status) ? 0 : real(fd, status);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
    static const auto real = next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    std::unique_lock guard(lock);
    OpenFile* file = open_file(fd);
    if (file == nullptr || !file->device->devport) {
        guard.unlock();
        return real(fd, buffer, count, offset);
    }
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = read_port(*file->device, static_cast<std::uint16_t>(offset + i));
    return static_cast<ssize_t>(count);
}

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
    return pread(fd, buffer, count, offset);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    std::unique_lock guard(lock);
    OpenFile* file = open_file(fd);
    if (file == nullptr || !file->device->devport) {
        guard.unlock();
        return real(fd, buffer, count, offset);
    }
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    for (size_t i = 0; i < count; ++i)
        write_port(*file->device, static_cast<std::uint16_t>(offset + i), bytes[i]);
    return static_cast<ssize_t>(count);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset) {
    return pwrite(fd, buffer, count, offset);
}

}  // extern "C"
