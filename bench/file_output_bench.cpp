// One card dump written to a ".CAR" file: open, 256 tokens with their blanks and line ends, close.
// The system writes it costs are counted at the platform boundary: two per dump.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/host/host_files.hpp"
#include "platform/host/memory_standard_handles.hpp"
#include "platform/terminal/memory_display.hpp"
#include "runtime/files/file_service.hpp"
#include "runtime/screen/screen.hpp"
#include "tests/support/counting_file_system.hpp"

namespace {

using namespace torvelin;

class NoConsole final : public runtime::ByteSink {
public:
    void write_byte(std::uint8_t) override {}
};

void CardDumpToFile(benchmark::State& state) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "torvelin-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::filesystem::path directory = pattern;
    platform::HostFilesSettings settings;
    settings.drives['C' - 'A'] = platform::HostDrive{directory, ""};
    platform::HostFiles host{settings};
    testing_support::CountingFileSystem files{host};
    // The screen device is not opened here; the service needs a screen all the same.
    platform::MemoryDisplay display;
    platform::MemoryStandardHandles handles(true, true);
    runtime::Screen screen(display, handles, [] { return std::unique_ptr<runtime::ByteSink>{}; });
    NoConsole console;
    runtime::FileService service{files, screen, console};

    for (auto _ : state) {
        service.open_file("CARTE.CAR", 1);
        for (int bit = 0; bit < 256; ++bit) {
            auto& file = service.lookup_for_print(1);
            file.write_text(bit % 2 == 0 ? "1 " : "0 ");
            if (bit % 4 == 3) file.write_text(" ");
            if (bit % 32 == 31) file.line_end();
            file.end_of_print();
        }
        service.close_files({});
    }
    state.counters["writes_per_dump"] =
        static_cast<double>(files.write_sizes.size()) / static_cast<double>(state.iterations());
    state.counters["file_bytes"] =
        static_cast<double>(std::filesystem::file_size(directory / "CARTE.CAR"));
    std::filesystem::remove_all(directory);
}
BENCHMARK(CardDumpToFile);

}  // namespace
