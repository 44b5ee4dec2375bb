#pragma once

// What the file tests share: a real file system under a fresh temporary directory (drive C's
// root, with CARTES as its current directory), a screen and a console that keep what reaches
// them, and a count of the system writes at the platform boundary.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/host/host_files.hpp"
#include "platform/host/memory_standard_handles.hpp"
#include "platform/terminal/memory_display.hpp"
#include "runtime/common/byte_sink.hpp"
#include "runtime/common/channel_target.hpp"
#include "runtime/common/run_time_error.hpp"
#include "runtime/files/file_service.hpp"
#include "runtime/screen/screen.hpp"
#include "tests/support/counting_file_system.hpp"
#include "tests/support/program_runs.hpp"

namespace torvelin::testing_support {

// The screen that SCRN: writes on, over a display nobody sees. Standard output is redirected,
// so what reaches the display came through the screen device alone.
struct MemoryScreen {
    platform::MemoryDisplay display;
    platform::MemoryStandardHandles handles{true, false};
    runtime::Screen screen{display, handles, []() -> std::unique_ptr<runtime::ByteSink> {
                               runtime::raise_error(runtime::Error::device_unavailable);
                           }};
};

class ConsoleBytes final : public runtime::ByteSink {
public:
    std::string bytes;
    void write_byte(std::uint8_t byte) override { bytes += static_cast<char>(byte); }
};

// A file size limit for as long as it lives, as a full disk stands for: a write past it writes
// what fits and then fails, and SIGXFSZ is ignored so that the failure is what arrives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previous_signal_ = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        ::signal(SIGXFSZ, previous_signal_);
    }

private:
    rlimit previous_{};
    sighandler_t previous_signal_;
};

// The number of the run-time error that the call raises, 0 when it raises none.
inline int error_number_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const runtime::RunTimeError& error) {
        return error.message_id - 0x1000;
    }
    return 0;
}

// How many descriptors the process holds: a file the service has let go of holds none.
inline long open_descriptor_count() {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator());
}

inline std::uintmax_t size_on_disk(const std::filesystem::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? static_cast<std::uintmax_t>(status.st_size) : -1;
}

// A card dump as the read loop prints it: a token per bit, a blank after every fourth, a line
// end after every thirty-second, each token its own print statement. 592 bytes. The callback
// sees the count of bytes printed after each statement.
inline void print_card_dump(runtime::ChannelTarget& target,
                            const std::function<void(int)>& after_statement = {}) {
    int printed = 0;
    for (int bit = 0; bit < 256; ++bit) {
        target.write_text(bit % 3 == 0 ? "1 " : "0 ");
        printed += 2;
        if (bit % 4 == 3) {
            target.write_text(" ");
            ++printed;
        }
        if (bit % 32 == 31) {
            target.line_end();
            printed += 2;
        }
        target.end_of_print();
        if (after_statement) after_statement(printed);
    }
}

inline std::string card_dump_bytes() {
    std::string bytes;
    for (int bit = 0; bit < 256; ++bit) {
        bytes += bit % 3 == 0 ? "1 " : "0 ";
        if (bit % 4 == 3) bytes += " ";
        if (bit % 32 == 31) bytes += "\r\n";
    }
    return bytes;
}

// Drive C is the temporary directory with CARTES as its current directory; drive A is its
// directory A; printer 1 is the file LPT1.PRN in it, printer 2 a file that is not there.
struct FileTree {
    TemporaryDirectory directory;
    std::filesystem::path root = directory.path();
    std::filesystem::path cartes = root / "CARTES";

    FileTree() {
        std::filesystem::create_directories(cartes);
        std::filesystem::create_directories(root / "A");
        std::ofstream(root / "LPT1.PRN").flush();
    }
    platform::HostFilesSettings settings() const {
        platform::HostFilesSettings settings;
        settings.drives['C' - 'A'] = platform::HostDrive{root, "CARTES"};
        settings.drives[0] = platform::HostDrive{root / "A", ""};
        settings.printers = {root / "LPT1.PRN", root / "NO-PRINTER", root / "NO-PRINTER"};
        return settings;
    }
};

// A file service over the tree, with its writes counted.
struct FileServiceOnTree {
    FileTree tree;
    platform::HostFiles host{tree.settings()};
    CountingFileSystem files{host};
    MemoryScreen screen;
    ConsoleBytes console;
    runtime::FileService service{files, screen.screen, console};
};

}  // namespace torvelin::testing_support
