#pragma once

#include <sys/ioctl.h>

#include <cerrno>

namespace torvelin::platform {

// A driver request that a signal interrupted is made again: the program's handlers (a resize,
// a break) may run at any time and say nothing against the request. A request that must stop
// for a signal (the parallel port's claim) calls ioctl() itself.
inline int ioctl_retrying(int fd, unsigned long request, void* argument) {
    int result;
    do {
        result = ::ioctl(fd, request, argument);
    } while (result < 0 && errno == EINTR);
    return result;
}

}  // namespace torvelin::platform
