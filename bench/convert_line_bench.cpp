#include <benchmark/benchmark.h>

#include <string>

#include "runtime/numbers/value_conversion.hpp"

namespace {

using torvelin::runtime::convert_line;
using torvelin::runtime::TargetType;

constexpr TargetType number[] = {TargetType::single};

void convert_answer(benchmark::State& state, const std::string& line) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(convert_line(line, number));
    }
}

// The longest line the editor accepts: 251 digits and an exponent that brings them back into
// single range.
std::string whole_line_of_digits() {
    std::string line;
    for (int i = 0; i < 250; ++i) line += static_cast<char>('1' + i % 9);
    return line + "E-230";
}

BENCHMARK_CAPTURE(convert_answer, decimal_888, std::string("888"));
BENCHMARK_CAPTURE(convert_answer, hexadecimal_378, std::string("&H378"));
BENCHMARK_CAPTURE(convert_answer, exponent_8_88E2, std::string("8.88E2"));
BENCHMARK_CAPTURE(convert_answer, line_of_255_bytes, whole_line_of_digits());

}  // namespace
