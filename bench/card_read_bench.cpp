// What one card read costs when the whole program runs it: the reading dialogue on the run time,
// the simulated connector and a ".CAR" file in a temporary directory. On the terminal display (a
// pseudo-terminal) the figures are the bytes and write calls from the Enter at the insert-card
// question to the "(O/n" question shown, where the run ends; on the in-memory display, the time
// of the same stretch and of the read loop alone.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <bitset>
#include <chrono>
#include <deque>
#include <filesystem>
#include <string>

#include "card/card_link.hpp"
#include "card/read_loop.hpp"
#include "card/reading_dialogue.hpp"
#include "platform/host/host_files.hpp"
#include "platform/host/memory_standard_handles.hpp"
#include "platform/host/signals.hpp"
#include "platform/ports/paced_ports.hpp"
#include "platform/ports/sim/sim_connector.hpp"
#include "platform/terminal/memory_display.hpp"
#include "platform/terminal/renderer.hpp"
#include "platform/terminal/terminal_display.hpp"
#include "runtime/common/key_source.hpp"
#include "runtime/common/run_time_error.hpp"
#include "runtime/input/keyboard_hook.hpp"
#include "runtime/lifecycle.hpp"
#include "runtime/runtime.hpp"
#include "runtime/runtime_parts.hpp"
#include "tests/support/pseudo_terminal.hpp"

namespace torvelin {
namespace {

// The operator: the port address, Enter at the name, Enter at the insert-card question. The
// next wait is the "(O/n" question: the run ends there.
class Operator final : public runtime::KeySource {
public:
    // `terminal` and `pty` are the pseudo-terminal's display and the pseudo-terminal, when the
    // run goes to one.
    Operator(platform::Display& display, platform::TerminalDisplay* terminal = nullptr,
             testing_support::PseudoTerminal* pty = nullptr)
        : display_(display), terminal_(terminal), pty_(pty) {
        for (char key : std::string("888\r\r\r"))
            keys_.push_back({runtime::KeyCode::Kind::byte, static_cast<std::uint8_t>(key)});
    }

    bool key_waiting() override { return !keys_.empty(); }
    runtime::KeyCode read_key() override {
        const runtime::KeyCode key = keys_.front();
        keys_.pop_front();
        if (keys_.empty() && terminal_ != nullptr) {
            bytes_at_enter = terminal_->bytes_written();
            writes_at_enter = terminal_->write_calls();
        }
        if (keys_.empty()) entered = std::chrono::steady_clock::now();
        return key;
    }
    void wait() override {
        display_.present();
        if (pty_ != nullptr) pty_->drain();
        if (keys_.empty()) {
            read_time = std::chrono::steady_clock::now() - entered;
            if (terminal_ != nullptr) {
                bytes = terminal_->bytes_written() - bytes_at_enter;
                writes = terminal_->write_calls() - writes_at_enter;
            }
            throw runtime::ProgramEnd{};
        }
    }
    void empty_type_ahead() override { keys_.clear(); }

    std::size_t bytes = 0;
    std::size_t writes = 0;
    std::chrono::steady_clock::duration read_time{};

private:
    platform::Display& display_;
    platform::TerminalDisplay* terminal_;
    testing_support::PseudoTerminal* pty_;
    std::chrono::steady_clock::time_point entered;
    std::deque<runtime::KeyCode> keys_;
    std::size_t bytes_at_enter = 0;
    std::size_t writes_at_enter = 0;
};

// A fresh directory for the ".CAR" file, standing for the working directory of drive C.
struct TemporaryTree {
    TemporaryTree() {
        char pattern[] = "/dev/shm/torvelin-bench-XXXXXX";
        directory = ::mkdtemp(pattern);
        settings = platform::host_files_settings([](const char*) -> const char* { return nullptr; },
                                                 directory);
    }
    ~TemporaryTree() { std::filesystem::remove_all(directory); }
    std::filesystem::path directory;
    platform::HostFilesSettings settings;
};

// `pace_us` paces the simulated connector as the hardware backends are paced (20 by default),
// so that the read lasts as long as on a real reader and the steady refresh of the terminal
// during it counts.
void whole_card_read(benchmark::State& state) {
    const std::chrono::microseconds pace(state.range(0));
    TemporaryTree tree;
    const platform::HostFilesSettings& settings = tree.settings;
    platform::SignalFlags signals;
    std::size_t bytes = 0;
    std::size_t writes = 0;
    for (auto _ : state) {
        testing_support::PseudoTerminal pty({25, 80});
        {
            // As in the program, the paced accesses keep the display's refresh deadline.
            platform::RefreshDeadline refresh;
            platform::TerminalDisplay display(
                pty.release_terminal(),
                platform::Renderer(platform::TerminalSequences::for_terminal("xterm-256color")),
                signals, &refresh);
            platform::MemoryStandardHandles handles(true, true);
            platform::HostFiles files(settings);
            platform::PacedPorts connector(
                std::make_unique<platform::SimConnector>(std::bitset<256>(0xD0A5FF00u)), pace,
                &refresh);
            runtime::KeyboardHook hook;
            Operator keys(display, &display, &pty);
            runtime::Runtime rt({display, handles, signals, hook, keys, files});
            card::CardLink link(connector);
            runtime::run_program(rt, [&] { card::run_reading_dialogue(rt, link); });
            bytes = keys.bytes;
            writes = keys.writes;
            display.finish();
            pty.drain();
        }
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["writes"] = static_cast<double>(writes);
}
BENCHMARK(whole_card_read)
    ->ArgName("pace_us")
    ->Arg(0)
    ->Arg(20)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond);

// The same stretch, from the Enter at the insert-card question to the next question (detection,
// reset, the read loop and the summary), on the in-memory display, timed manually.
// The run time on the in-memory display over the simulated connector with a card in it.
struct InMemoryReading {
    explicit InMemoryReading(const TemporaryTree& tree) : files(tree.settings) {}

    platform::MemoryDisplay display;
    platform::MemoryStandardHandles handles{true, true};
    platform::HostFiles files;
    platform::SimConnector connector{std::bitset<256>(0xD0A5FF00u)};
    platform::SignalFlags signals;
    runtime::KeyboardHook hook;
    Operator keys{display};
    runtime::Runtime rt{{display, handles, signals, hook, keys, files}};
    card::CardLink link{connector};
};

void card_read_in_memory(benchmark::State& state) {
    TemporaryTree tree;
    for (auto _ : state) {
        InMemoryReading reading(tree);
        runtime::run_program(reading.rt,
                             [&] { card::run_reading_dialogue(reading.rt, reading.link); });
        state.SetIterationTime(std::chrono::duration<double>(reading.keys.read_time).count());
    }
}
BENCHMARK(card_read_in_memory)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The read loop alone: 256 bits read, each token to file number 1 and then to the screen.
void read_loop(benchmark::State& state) {
    TemporaryTree tree;
    InMemoryReading reading(tree);
    runtime::Runtime& rt = reading.rt;
    card::DialogueVariables v;
    v.data_register = 888;
    v.status_register = 889;
    for (auto _ : state) {
        rt.clear_screen();
        rt.open_file("CARTE.CAR", 1);
        const auto start = std::chrono::steady_clock::now();
        card::run_read_loop(rt, reading.link, v);
        const auto stop = std::chrono::steady_clock::now();
        rt.close_files();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
}
BENCHMARK(read_loop)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace torvelin
