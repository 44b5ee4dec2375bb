#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace torvelin::platform {

// A crash (SIGSEGV, SIGBUS, ...) leaves no time for destructors, so a reader's outputs would
// stay as the last access left them, the card powered. What puts them at rest in one system call
// is kept here, ready, by the backend that drives them; the crash handler makes that call. One
// call is kept at a time: the backend that drives the card now. A backend that needs more than
// one call, or a library that is not safe in a handler, keeps none.

// `request` with a copy of the `size` bytes at `argument` (at most 64) on `fd`.
void keep_crash_ioctl(int fd, unsigned long request, const void* argument, std::size_t size);
// One byte written at `offset` of `fd`.
void keep_crash_pwrite(int fd, std::uint8_t byte, off_t offset);
// Forgets the call kept for `fd`, if any, before that descriptor is closed.
void forget_crash_call(int fd);
// Makes the call kept, if any. Safe in a signal handler; errno is kept.
void make_crash_call() noexcept;

}  // namespace torvelin::platform
