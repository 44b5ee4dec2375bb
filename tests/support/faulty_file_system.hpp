#pragma once

// The faulty file system of tests/doubles/faulty_fs, mounted on a directory of its own for the
// time of a test, so that a run of the program meets, in its working directory, faults that a
// local disk never makes (a close that reports a full disk, a write that is always interrupted).

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/program_runs.hpp"

namespace torvelin::testing_support {

class FaultyFileSystem {
public:
    // Mounts it on `mount_point` (made if missing) with the faults ("close=ENOSPC", ...);
    // mounted() tells whether this host let it mount (it needs /dev/fuse and the right to mount).
    FaultyFileSystem(const std::filesystem::path& mount_point, std::vector<std::string> faults)
        : mount_point_(mount_point) {
#ifdef TORVELIN_FAULTY_FS
        std::filesystem::create_directories(mount_point_);
        struct stat before {};
        ::stat(mount_point_.c_str(), &before);
        std::vector<std::string> arguments = {TORVELIN_FAULTY_FS, mount_point_.string()};
        arguments.insert(arguments.end(), faults.begin(), faults.end());
        server_ = ::fork();
        if (server_ == 0) {
            // A test run that is killed takes its file system with it (it unmounts on SIGTERM).
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            std::vector<char*> argv;
            for (std::string& argument : arguments) argv.push_back(argument.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        // Mounted once the directory is another device; the server's end says it never will be.
        // The kernel wakes a poll of the mount table at each change of it.
        const int mounts = ::open("/proc/self/mounts", O_RDONLY | O_CLOEXEC);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            struct stat now {};
            if (::stat(mount_point_.c_str(), &now) == 0 && now.st_dev != before.st_dev) {
                mounted_ = true;
                break;
            }
            int status = 0;
            if (::waitpid(server_, &status, WNOHANG) == server_) {
                server_ = -1;
                break;
            }
            pollfd change{mounts, POLLPRI, 0};
            ::poll(&change, 1, 100);
        }
        ::close(mounts);
#else
        (void)faults;
#endif
    }
    ~FaultyFileSystem() {
        if (server_ <= 0) return;
        // The server unmounts as it ends on SIGTERM.
        ::kill(server_, SIGTERM);
        int status = 0;
        ::waitpid(server_, &status, 0);
    }
    FaultyFileSystem(const FaultyFileSystem&) = delete;
    FaultyFileSystem& operator=(const FaultyFileSystem&) = delete;

    bool mounted() const {
        return mounted_;
    }
    const std::filesystem::path& path() const {
        return mount_point_;
    }

private:
    std::filesystem::path mount_point_;
    pid_t server_ = -1;
    bool mounted_ = false;
};

}  // namespace torvelin::testing_support
