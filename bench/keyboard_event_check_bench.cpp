#include <benchmark/benchmark.h>

#include "platform/terminal/memory_display.hpp"
#include "runtime/input/keyboard_event_check.hpp"

namespace {

using namespace torvelin;

// The statement hook with nothing pending: it runs at almost every step of the dialogue.
void statement_hook_with_nothing_pending(benchmark::State& state) {
    runtime::KeyboardHook hook;
    platform::MemoryDisplay display;
    platform::SignalFlags signals;
    runtime::KeyboardAndSignalCheck check(hook, display, signals, [] {});
    for (auto _ : state) check.check();
}
BENCHMARK(statement_hook_with_nothing_pending);

// One key through the hook and out of the type-ahead, as the input thread and the editor do.
void key_through_the_hook(benchmark::State& state) {
    runtime::KeyboardHook hook;
    const platform::KeyEvent key{platform::Key::character, 'a'};
    for (auto _ : state) {
        hook.keys_pressed({&key, 1});
        benchmark::DoNotOptimize(hook.take_key());
    }
}
BENCHMARK(key_through_the_hook);

}  // namespace
