// A hundred cards read with standard input and output redirected to files, on the simulated
// connector: the program against a minimal reader that makes the same port accesses and ".CAR"
// file writes (bench/minimal_reader), both started as processes, one after the other in every
// iteration so that the machine's load weighs on both alike. The figures: the ratio of their
// wall times, and the program's write calls to its standard output per card, from the kernel's
// count of the child's write calls less the two per ".CAR" file. `fresh` 1 gives every run a new
// directory, so every ".CAR" file is made; 0 reruns in one where they all exist.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr int cards = 100;

std::string answers_for_cards() {
    std::string answers = "888\n";
    for (int card = 1; card <= cards; ++card)
        answers += "C" + std::to_string(card) + "\n\n" + (card < cards ? "o\n" : "n\n");
    return answers;
}

std::filesystem::path new_directory() {
    char pattern[] = "/tmp/torvelin-bench-XXXXXX";
    return ::mkdtemp(pattern);
}

struct Run {
    double seconds = 0;
    long write_calls = 0;
    int exit_status = -1;
};

// Starts the binary in the directory with the answers as standard input and a new file there as
// standard output, in a session of its own, so that no terminal is found and the screen stays
// in memory.
Run run(const char* binary, const std::filesystem::path& directory,
        const std::filesystem::path& answers) {
    const std::string port = "TORVELIN_PORT=sim:" TORVELIN_SOURCE_DIR "/samples/card.car";
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        const int input = ::open(answers.c_str(), O_RDONLY);
        const int output = ::open((directory / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errors = ::open("/dev/null", O_WRONLY);
        if (input < 0 || output < 0 || errors < 0 || ::chdir(directory.c_str()) != 0) _exit(126);
        ::dup2(input, STDIN_FILENO);
        ::dup2(output, STDOUT_FILENO);
        ::dup2(errors, STDERR_FILENO);
        char* argv[] = {const_cast<char*>(binary), nullptr};
        char* envp[] = {const_cast<char*>(port.c_str()), const_cast<char*>("PATH=/usr/bin:/bin"),
                        nullptr};
        ::execve(binary, argv, envp);
        _exit(127);
    }
    Run result;
    siginfo_t info{};
    // Left unreaped for a moment, so that its counts can still be read.
    ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    for (std::string field; io >> field;) {
        if (field == "syscw:") io >> result.write_calls;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
    return result;
}

void hundred_cards_redirected(benchmark::State& state) {
    const bool fresh = state.range(0) != 0;
    const std::filesystem::path inputs = new_directory();
    const std::filesystem::path answers = inputs / "answers";
    std::ofstream(answers) << answers_for_cards();
    const std::filesystem::path kept_program = new_directory();
    const std::filesystem::path kept_minimal = new_directory();

    double program_seconds = 0;
    double minimal_seconds = 0;
    long stdout_writes = 0;
    for (auto _ : state) {
        const auto program_directory = fresh ? new_directory() : kept_program;
        const auto minimal_directory = fresh ? new_directory() : kept_minimal;
        const Run program = run(TORVELIN_BINARY, program_directory, answers);
        const Run minimal = run(TORVELIN_MINIMAL_READER, minimal_directory, answers);
        if (fresh) {
            std::filesystem::remove_all(program_directory);
            std::filesystem::remove_all(minimal_directory);
        }
        if (program.exit_status != 0 || minimal.exit_status != 0) {
            state.SkipWithError("a run failed");
            break;
        }
        state.SetIterationTime(program.seconds);
        program_seconds += program.seconds;
        minimal_seconds += minimal.seconds;
        stdout_writes = program.write_calls - 2L * cards;
    }
    std::filesystem::remove_all(inputs);
    std::filesystem::remove_all(kept_program);
    std::filesystem::remove_all(kept_minimal);
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["minimal_ms"] = 1000 * minimal_seconds / iterations;
    state.counters["ratio"] = minimal_seconds > 0 ? program_seconds / minimal_seconds : 0;
    state.counters["stdout_writes_per_card"] = static_cast<double>(stdout_writes) / cards;
}
BENCHMARK(hundred_cards_redirected)
    ->ArgName("fresh")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
