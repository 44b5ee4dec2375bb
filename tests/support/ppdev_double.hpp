#pragma once

// Runs of the built program against the stand-in for the kernel's parallel-port driver
// (tests/doubles/ppdev), preloaded into it, and against a private view of the driver's listings:
// a mount namespace of its own in which /proc/sys/dev and /proc/ioports are the test's files.

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/preloaded_double.hpp"
#include "tests/support/program_runs.hpp"

namespace torvelin::testing_support {

// The environment that preloads the double, with its devices (its own syntax: "PATH,OPTION,...;
// PATH,...") and the file where it logs what reached the pins.
inline Environment with_ppdev_double(const std::string& devices,
                                     const std::filesystem::path& double_log) {
    return preloading(TORVELIN_PPDEV_DOUBLE, {{"TORVELIN_PPDEV_DOUBLE", devices},
                                              {"TORVELIN_PPDEV_DOUBLE_LOG", double_log.string()}});
}

// The driver's listings as a test wants them, seen by the program only: parportN/base-addr
// under a fake /proc/sys/dev/parport, and a fake /proc/ioports.
class PrivateDriverListings {
public:
    explicit PrivateDriverListings(const std::filesystem::path& directory)
        : sys_dev_(directory / "sys-dev"), ioports_(directory / "ioports") {
        std::filesystem::create_directories(sys_dev_);
        std::ofstream(ioports_) << "";
    }

    // Whether this host lets a test give a process its own view of the listings: root, mount
    // namespaces allowed, and a root directory that is a mount point (in a chroot whose root is a
    // plain directory, its mounts cannot be made private). Tried in a child that takes the same
    // steps as the program's process will.
    bool possible() const {
        if (geteuid() != 0) return false;
        const std::function<void()> steps = in_child();
        const pid_t child = fork();
        if (child == 0) {
            steps();
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // The driver lists a port: parportN with its base address.
    void list_port(int number, unsigned base) {
        const auto listing = sys_dev_ / "parport" / ("parport" + std::to_string(number));
        std::filesystem::create_directories(listing);
        std::ofstream(listing / "base-addr") << base << "\t" << base + 0x400 << "\n";
    }
    // The driver lists a user of port parportN (ppdev0, lp0) under its devices.
    void list_user(int number, const std::string& name) {
        std::filesystem::create_directories(
            sys_dev_ / "parport" / ("parport" + std::to_string(number)) / "devices" / name);
    }
    void list_ioports(const std::string& text) { std::ofstream(ioports_) << text; }

    // Run in the program's process before it starts.
    std::function<void()> in_child() const {
        return [sys_dev = sys_dev_, ioports = ioports_] {
            if (unshare(CLONE_NEWNS) != 0 ||
                mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount(sys_dev.c_str(), "/proc/sys/dev", nullptr, MS_BIND, nullptr) != 0 ||
                mount(ioports.c_str(), "/proc/ioports", nullptr, MS_BIND, nullptr) != 0) {
                _exit(125);
            }
        };
    }

private:
    std::filesystem::path sys_dev_;
    std::filesystem::path ioports_;
};

}  // namespace torvelin::testing_support
