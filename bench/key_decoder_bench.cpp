// What decoding the terminal's bytes costs: a paste of plain text (the common case when an
// operator pastes a file name) and a stream of escape sequences of the cursor, editing and
// function keys with and without modifiers, each as one read.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/terminal/key_decoder.hpp"

namespace torvelin {
namespace {

std::string paste() {
    std::string bytes;
    for (int i = 0; i < 4096; ++i) bytes += static_cast<char>('a' + i % 26);
    return bytes;
}

std::string key_sequences() {
    static const char* const keys[] = {"\x1B[A", "\x1B[1;5D", "\x1B[2~",    "\x1B[3~",
                                       "\x1BOP", "\x1B[15~",  "\x1B[24;3~", "\x1B[1;5F",
                                       "\033a",  "\xC3\xA9",  "\x1B[Z",     "\x1B[13;5u"};
    std::string bytes;
    while (bytes.size() < 4096) {
        for (const char* key : keys) bytes += key;
    }
    return bytes;
}

void decode(benchmark::State& state, const std::string& bytes) {
    platform::KeyDecoder decoder("xterm");
    for (auto _ : state) {
        auto keys = decoder.feed(bytes);
        benchmark::DoNotOptimize(keys.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_DecodePaste(benchmark::State& state) {
    decode(state, paste());
}
BENCHMARK(BM_DecodePaste);

void BM_DecodeKeySequences(benchmark::State& state) {
    decode(state, key_sequences());
}
BENCHMARK(BM_DecodeKeySequences);

}  // namespace
}  // namespace torvelin
