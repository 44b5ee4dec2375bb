#pragma once

// Runs of the built program on a reader driven line by line (a GPIO chip's lines, an FTDI
// adapter's pins), its driver or library played by a preloaded double (tests/doubles) that has
// the simulated connector behind the lines and records what reaches them.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <utility>

#include "tests/support/preloaded_double.hpp"
#include "tests/support/program_runs.hpp"

namespace torvelin::testing_support {

// The double in front of one kind of reader.
struct ReaderDouble {
    std::string library;   // the double, a library of its own
    std::string variable;  // the double's setting; VARIABLE_LOG names the file of its record
    std::string port;      // TORVELIN_PORT for the reader, unless a run sets it
};

struct ReaderRun {
    RedirectedResult result;
    std::string chip_log;  // the double's record
    std::string port_log;  // the program's
};

// After a reading the card link leaves the card powered; as the program lets the reader go, it
// powers the card down.
inline const std::string power_down = "W 0378 00\n";

// The environment of a run on the reader, `settings` added, the double set to `setting` and
// recording into `record`.
inline Environment on_reader(const ReaderDouble& reader, const std::string& setting,
                             const std::filesystem::path& record, Environment settings = {}) {
    settings.emplace("TORVELIN_PORT", reader.port);
    settings[reader.variable] = setting;
    settings[reader.variable + "_LOG"] = record.string();
    return preloading(reader.library, std::move(settings));
}

// Runs the program redirected on the reader in the directory, both logs kept.
inline ReaderRun run_on_reader(const ReaderDouble& reader, const TemporaryDirectory& directory,
                               const std::string& setting, Environment settings,
                               const std::string& input = one_card) {
    const auto chip_log = directory.path() / "chip.log";
    const auto port_log = directory.path() / "ports.log";
    settings["TORVELIN_PORT_LOG"] = port_log.string();
    ReaderRun run{run_redirected(directory.path(),
                                 on_reader(reader, setting, chip_log, std::move(settings)), input),
                  "", ""};
    if (std::filesystem::exists(chip_log)) run.chip_log = read_file(chip_log);
    if (std::filesystem::exists(port_log)) run.port_log = read_file(port_log);
    return run;
}

// Whatever ends the program (an error report, the end of the input at a question or after a
// reading, a termination request in a terminal), the double's record ends with `given_back`.
inline void expect_every_way_out_ends_with(const ReaderDouble& reader, const std::string& setting,
                                           const std::string& given_back) {
    struct Case {
        const char* what;
        std::string input;
    };
    const Case cases[] = {
        {"an error report", "888\nA.TXT\n"},
        {"the end of the input at a question", "888\n"},
        {"the end of the input after a reading", "888\n\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryDirectory directory;
        const ReaderRun run = run_on_reader(reader, directory, setting, {}, c.input);
        EXPECT_EQ(run.result.exit_status, 0) << run.result.errors;
        EXPECT_TRUE(run.chip_log.ends_with(given_back)) << run.chip_log;
    }
    SCOPED_TRACE("a termination request in a terminal");
    TemporaryDirectory directory;
    const auto record = directory.path() / "chip.log";
    PtySession terminal(directory.path(), on_reader(reader, setting, record));
    ASSERT_TRUE(terminal.wait_for_text("): ?"));
    ASSERT_TRUE(terminal.wait_until_asleep());
    terminal.send_signal(SIGTERM);
    EXPECT_EQ(terminal.wait_for_exit(), 0);
    EXPECT_TRUE(read_file(record).ends_with(given_back));
}

// A reading that the reader's end cut short: the file holds the card's first bits, not all.
inline void expect_card_cut_short(const std::filesystem::path& dump) {
    const std::string bits = read_file(dump);
    EXPECT_GT(bits.size(), 0u);
    EXPECT_LT(bits.size(), 592u);
    EXPECT_EQ(bits, read_file(sample_card()).substr(0, bits.size()));
}

}  // namespace torvelin::testing_support
