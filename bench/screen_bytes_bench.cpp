// What two screens of the dialogue cost on a terminal, against what they show: the title screen
// as the program starts, and the file screen that follows a card once "o" is answered. The
// dialogue runs on the terminal display over a pseudo-terminal, described as xterm-256color
// (which says bce) or tmux-256color (which does not, though tmux erases so). `visible` is the
// UTF-8 bytes of the screen's glyphs that are not blank plus the colour sequences that a writer
// of those glyphs alone, in reading order, would need; the screen's bytes should stay within
// twice that.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <bitset>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "card/card_link.hpp"
#include "card/reading_dialogue.hpp"
#include "platform/host/host_files.hpp"
#include "platform/host/memory_standard_handles.hpp"
#include "platform/host/signals.hpp"
#include "platform/ports/sim/sim_connector.hpp"
#include "platform/terminal/cp437.hpp"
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

std::size_t utf8_length(char32_t code_point) {
    return code_point < 0x80 ? 1 : code_point < 0x800 ? 2 : code_point < 0x10000 ? 3 : 4;
}

std::size_t visible_bytes(const platform::Frame& frame, const platform::TerminalSequences& s) {
    std::size_t bytes = 0;
    std::uint8_t pen = 0x07;
    for (const platform::Cell& cell : frame.cells) {
        if (cell.character == 0x20 || cell.character == 0x00) continue;
        if (cell.attribute != pen) {
            pen = cell.attribute;
            bytes +=
                s.foreground[static_cast<std::size_t>(platform::terminal_colour(pen & 15))].size();
        }
        bytes += utf8_length(platform::cp437_to_unicode(cell.character));
    }
    return bytes;
}

// The operator: the port address, Enter at the name and at the insert-card question, then "o"
// for another card. The run ends at the file screen that follows.
class Operator final : public runtime::KeySource {
public:
    Operator(platform::TerminalDisplay& display, testing_support::PseudoTerminal& pty,
             const platform::TerminalSequences& sequences)
        : display_(display), pty_(pty), sequences_(sequences) {
        for (const std::string answer : {"888\r", "\r", "\r", "o\r"}) answers_.push_back(answer);
    }

    // Each answer is typed once its question waits.
    bool key_waiting() override { return typed_ && !answers_.empty(); }
    runtime::KeyCode read_key() override {
        const auto byte = static_cast<std::uint8_t>(answers_.front()[next_++]);
        if (next_ == answers_.front().size()) {
            answers_.pop_front();
            next_ = 0;
            typed_ = false;
        }
        return {runtime::KeyCode::Kind::byte, byte};
    }
    // Each wait is a question: the bytes since the last one are that screen's.
    void wait() override {
        display_.present();
        pty_.drain();
        screens.push_back({display_.bytes_written() - bytes_at_last_wait_,
                           visible_bytes(display_.frame(), sequences_)});
        bytes_at_last_wait_ = display_.bytes_written();
        if (answers_.empty()) throw runtime::ProgramEnd{};
        typed_ = true;
    }
    void empty_type_ahead() override {}

    struct Screen {
        std::size_t bytes;
        std::size_t visible;
    };
    std::vector<Screen> screens;

private:
    platform::TerminalDisplay& display_;
    testing_support::PseudoTerminal& pty_;
    const platform::TerminalSequences& sequences_;
    std::deque<std::string> answers_;
    std::size_t next_ = 0;
    bool typed_ = false;
    std::size_t bytes_at_last_wait_ = 0;
};

void dialogue_screens(benchmark::State& state, const char* terminal_name) {
    char pattern[] = "/dev/shm/torvelin-bench-XXXXXX";
    const std::filesystem::path directory = ::mkdtemp(pattern);
    const auto settings = platform::host_files_settings(
        [](const char*) -> const char* { return nullptr; }, directory);
    const platform::TerminalSequences sequences =
        platform::TerminalSequences::for_terminal(terminal_name);
    platform::SignalFlags signals;
    std::vector<Operator::Screen> screens;
    for (auto _ : state) {
        testing_support::PseudoTerminal pty({25, 80});
        {
            platform::TerminalDisplay display(pty.release_terminal(), platform::Renderer(sequences),
                                              signals);
            platform::MemoryStandardHandles handles(true, true);
            platform::HostFiles files(settings);
            platform::SimConnector connector(std::bitset<256>(0xD0A5FF00u));
            runtime::KeyboardHook hook;
            Operator keys(display, pty, sequences);
            runtime::Runtime rt({display, handles, signals, hook, keys, files});
            card::CardLink link(connector);
            runtime::run_program(rt, [&] { card::run_reading_dialogue(rt, link); });
            screens = keys.screens;
            display.finish();
            pty.drain();
        }
    }
    std::filesystem::remove_all(directory);
    // The waits: the port question (the title screen), the name, the insert-card question, the
    // "(O/n" question, then the name again (the file screen after a card).
    if (screens.size() != 5) {
        state.SkipWithError("the dialogue did not stop at its five questions");
    } else {
        state.counters["title_bytes"] = static_cast<double>(screens[0].bytes);
        state.counters["title_visible"] = static_cast<double>(screens[0].visible);
        state.counters["file_screen_bytes"] = static_cast<double>(screens[4].bytes);
        state.counters["file_screen_visible"] = static_cast<double>(screens[4].visible);
    }
}
BENCHMARK_CAPTURE(dialogue_screens, xterm_256color, "xterm-256color")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(dialogue_screens, tmux_256color, "tmux-256color")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace torvelin
