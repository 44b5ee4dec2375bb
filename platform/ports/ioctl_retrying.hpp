#pragma once

#include <sys/ioctl.h>

#include <cerrno>

#include "platform/interrupted_calls.hpp"

namespace torvelin::platform {

// A driver request that a signal interrupted is made again, until the program is asked to end
// (then it fails with EINTR, which end_if_given_up() turns into the termination). A request that
// must stop for a signal (the parallel port's claim) calls ioctl() itself.
inline int ioctl_retrying(int fd, unsigned long request, void* argument) {
    int result;
    do {
        result = ::ioctl(fd, request, argument);
    } while (result < 0 && retry_call(errno));
    return result;
}

}  // namespace torvelin::platform
