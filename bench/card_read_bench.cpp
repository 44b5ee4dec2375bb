// What one card read costs on the terminal when the whole program runs it: the reading dialogue
// on the run time, the simulated connector, and the terminal display on a pseudo-terminal. The
// figures are the bytes and write calls from the Enter at the insert-card question to the
// "(O/n" question shown, where the run ends.

#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <unistd.h>

#include <bitset>
#include <deque>
#include <filesystem>
#include <string>

#include "card/card_link.hpp"
#include "card/reading_dialogue.hpp"
#include "platform/host_files.hpp"
#include "platform/memory_standard_handles.hpp"
#include "platform/renderer.hpp"
#include "platform/signals.hpp"
#include "platform/sim_connector.hpp"
#include "platform/terminal_display.hpp"
#include "runtime/key_source.hpp"
#include "runtime/keyboard_hook.hpp"
#include "runtime/lifecycle.hpp"
#include "runtime/run_time_error.hpp"
#include "runtime/runtime.hpp"

namespace torvelin {
namespace {

void drain(int controller) {
    pollfd fd{controller, POLLIN, 0};
    char buffer[8192];
    while (::poll(&fd, 1, 0) > 0 && ::read(controller, buffer, sizeof buffer) > 0) {
    }
}

// The operator: the port address, Enter at the name, Enter at the insert-card question. The
// next wait is the "(O/n" question: the run ends there.
class Operator final : public runtime::KeySource {
public:
    Operator(platform::TerminalDisplay& display, int controller)
        : display_(display), controller_(controller) {
        for (char key : std::string("888\r\r\r"))
            keys_.push_back({runtime::KeyCode::Kind::byte, static_cast<std::uint8_t>(key)});
    }

    bool key_waiting() override { return !keys_.empty(); }
    runtime::KeyCode read_key() override {
        const runtime::KeyCode key = keys_.front();
        keys_.pop_front();
        if (keys_.empty()) {
            bytes_at_enter = display_.bytes_written();
            writes_at_enter = display_.write_calls();
        }
        return key;
    }
    void wait() override {
        display_.present();
        drain(controller_);
        if (keys_.empty()) {
            bytes = display_.bytes_written() - bytes_at_enter;
            writes = display_.write_calls() - writes_at_enter;
            throw runtime::ProgramEnd{};
        }
    }
    void empty_type_ahead() override { keys_.clear(); }

    std::size_t bytes = 0;
    std::size_t writes = 0;

private:
    platform::TerminalDisplay& display_;
    int controller_;
    std::deque<runtime::KeyCode> keys_;
    std::size_t bytes_at_enter = 0;
    std::size_t writes_at_enter = 0;
};

void whole_card_read(benchmark::State& state) {
    char pattern[] = "/tmp/torvelin-bench-XXXXXX";
    const std::filesystem::path directory = ::mkdtemp(pattern);
    const platform::HostFilesSettings settings = platform::host_files_settings(
        [](const char*) -> const char* { return nullptr; }, directory);
    platform::SignalFlags signals;
    std::size_t bytes = 0;
    std::size_t writes = 0;
    for (auto _ : state) {
        int controller = -1;
        int terminal = -1;
        winsize window{25, 80, 0, 0};
        if (::openpty(&controller, &terminal, nullptr, nullptr, &window) != 0) {
            state.SkipWithError("openpty failed");
            break;
        }
        {
            platform::TerminalDisplay display(
                terminal,
                platform::Renderer(platform::TerminalSequences::for_terminal("xterm-256color")),
                signals);
            platform::MemoryStandardHandles handles(true, true);
            platform::HostFiles files(settings);
            platform::SimConnector connector(std::bitset<256>(0xD0A5FF00u));
            runtime::KeyboardHook hook;
            Operator keys(display, controller);
            runtime::Runtime rt({display, handles, signals, hook, keys, files});
            card::CardLink link(connector);
            runtime::run_program(rt, [&] { card::run_reading_dialogue(rt, link); });
            bytes = keys.bytes;
            writes = keys.writes;
            display.finish();
            drain(controller);
        }
        ::close(controller);
    }
    std::filesystem::remove_all(directory);
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["writes"] = static_cast<double>(writes);
}
BENCHMARK(whole_card_read)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace torvelin
