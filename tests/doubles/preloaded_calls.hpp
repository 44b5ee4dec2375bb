#pragma once

// What every preloaded double needs to stand in front of the C library: the definition it hides,
// open and open64 written once, and its record file. Header-only and file-local, since each
// double is a library of its own.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace torvelin::doubles {
namespace {

// The C library's own definition of a call the double stands in for.
template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// open and open64 take a mode only when they may make a file (the USB double opens nothing).
[[maybe_unused]] mode_t mode_argument(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

// The type of open and open64.
using OpenCall = int (*)(const char*, int, ...);

// The file the double records what it was asked to, a flushed line at a time so that a test
// reads it while the program runs; nothing is recorded when no file is named.
class RecordFile {
public:
    void open_named_by(const char* variable) {
        if (const char* path = std::getenv(variable)) file_ = std::fopen(path, "a");
    }

    __attribute__((format(printf, 2, 3))) void line(const char* format, ...) {
        if (file_ == nullptr) return;
        va_list arguments;
        va_start(arguments, format);
        std::vfprintf(file_, format, arguments);
        va_end(arguments);
        std::fflush(file_);
    }

private:
    FILE* file_ = nullptr;
};

}  // namespace
}  // namespace torvelin::doubles

// Defines the C library's entry `name` (open or open64) as the double's: `answer(path, flags,
// mode, real)` answers for the double's paths and hands the others to `real`, the C library's
// own. C cannot pass its variable arguments on, hence a definition per entry, made here once.
#define TORVELIN_DOUBLE_OPEN(name, answer)                                                    \
    extern "C" int name(const char* path, int flags, ...) {                                   \
        va_list arguments;                                                                    \
        va_start(arguments, flags);                                                           \
        const mode_t mode = torvelin::doubles::mode_argument(flags, arguments);               \
        va_end(arguments);                                                                    \
        static const auto real = torvelin::doubles::next<torvelin::doubles::OpenCall>(#name); \
        return (answer)(path, flags, mode, real);                                             \
    }
