// Another program holding a parallel port, for the guest of the kernel rig: it opens the device
// named on its command line, claims the port (after asking for it alone with --exclusive), says
// "claimed" on standard output once the driver has given it the port, and keeps it until SIGTERM
// or SIGINT; then it releases the port and closes the device. Linked statically, since the
// guest has no C++ library of its own.
#include <fcntl.h>
#include <linux/ppdev.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const bool exclusive = argc == 3 && std::strcmp(argv[1], "--exclusive") == 0;
    if (argc != 2 && !exclusive) {
        std::fprintf(stderr, "usage: port_holder [--exclusive] /dev/parportN\n");
        return 2;
    }
    const char* device = argv[argc - 1];
    // The ending signals are taken by sigwait, never by a handler, so the release below always
    // runs.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    sigprocmask(SIG_BLOCK, &ending, nullptr);

    const int fd = open(device, O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "port_holder: %s: %s\n", device, std::strerror(errno));
        return 1;
    }
    if (exclusive && ioctl(fd, PPEXCL) != 0) {
        std::fprintf(stderr, "port_holder: %s: exclusive: %s\n", device, std::strerror(errno));
        return 1;
    }
    if (ioctl(fd, PPCLAIM) != 0) {
        std::fprintf(stderr, "port_holder: %s: claim: %s\n", device, std::strerror(errno));
        return 1;
    }
    std::printf("claimed\n");
    std::fflush(stdout);

    int signal = 0;
    sigwait(&ending, &signal);
    const bool released = ioctl(fd, PPRELEASE) == 0;
    if (!released)
        std::fprintf(stderr, "port_holder: %s: release: %s\n", device, std::strerror(errno));
    close(fd);
    return released ? 0 : 1;
}
