// What one key costs the screen: a paste of 255 characters and one character typed at the end of
// a line, on a real screen over an in-memory display. The counters are the figures that matter:
// screen updates (frame changes between two reads of a key) and the cells written.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "runtime/input/line_editor.hpp"
#include "tests/support/editing_rig.hpp"

namespace {

using torvelin::runtime::LineEditor;
using torvelin::testing_support::EditingRig;

struct Editing : EditingRig {
    Editing()
        : editor(
              screen, keys, events, [this] { display.bell(); }, true) {
        screen.write_text("? ");
    }
    LineEditor editor;
};

void paste(Editing& rig) {
    rig.keys.type_ahead(std::string(255, 'p'));
    rig.keys.type_slowly("\r");
}

// The frame is compared at every read of a key in a pass of its own, outside the timing.
int updates_of_a_paste() {
    Editing rig;
    paste(rig);
    int updates = 0;
    torvelin::platform::Frame last = rig.display.shown();
    rig.keys.at_read = [&] {
        updates += rig.display.shown() != last;
        last = rig.display.shown();
    };
    rig.editor.edit();
    return updates;
}

void paste_of_255_characters(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Editing rig;
        paste(rig);
        state.ResumeTiming();
        benchmark::DoNotOptimize(rig.editor.edit());
    }
    state.counters["screen_updates"] = updates_of_a_paste();
}
BENCHMARK(paste_of_255_characters);

// Cells are marked before the last key; the ones that lose the mark were written.
void one_character_at_the_end_of_the_line(benchmark::State& state) {
    constexpr std::uint8_t mark = 0x70;
    int written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Editing rig;
        rig.keys.type_ahead(std::string(100, 'a'));
        rig.keys.type_slowly("b\r");
        rig.keys.at_wait = [&](std::size_t wait) {
            if (wait != 0) return;
            for (auto& cell : rig.display.frame().cells) cell.attribute = mark;
            state.ResumeTiming();
        };
        rig.editor.edit();
        state.PauseTiming();
        written = 0;
        for (const auto& cell : rig.display.shown().cells) written += cell.attribute != mark;
        state.ResumeTiming();
    }
    state.counters["cells_written"] = written;
}
BENCHMARK(one_character_at_the_end_of_the_line);

}  // namespace
