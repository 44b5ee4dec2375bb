// The program started with standard descriptors closed, as `>&-` or `<&-` in a shell leaves
// them: no file of the program may take a standard descriptor's number.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/program_runs.hpp"

namespace torvelin {
namespace {

using testing_support::Environment;
using testing_support::read_file;
using testing_support::run_redirected;
using testing_support::sample_card;
using testing_support::TemporaryDirectory;

bool only_port_accesses(const std::string& log) {
    std::size_t start = 0;
    while (start < log.size()) {
        const std::size_t end = log.find('\n', start);
        if (end == std::string::npos || end - start != 9) return false;
        if (log[start] != 'W' && log[start] != 'R') return false;
        start = end + 1;
    }
    return true;
}

TEST(ClosedStandardHandles, NoFileOfTheProgramTakesTheirPlace) {
    struct Case {
        const char* what;
        std::vector<int> closed;
        std::string input;
        bool card_read;  // the whole dialogue ran: CARTE.CAR holds the card
    };
    const Case cases[] = {
        {"standard output closed", {STDOUT_FILENO}, "888\n\n\nn\n", true},
        {"standard error closed", {STDERR_FILENO}, "888\n\n\nn\n", true},
        {"standard output and error closed", {STDOUT_FILENO, STDERR_FILENO}, "888\n\n\nn\n", true},
        // A closed input is an input at its end: the first question gets the report of it.
        {"standard input closed", {STDIN_FILENO}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryDirectory directory;
        Environment env = {{"TORVELIN_PORT", "sim:" + sample_card().string()},
                           {"TORVELIN_PORT_LOG", (directory.path() / "ports.log").string()}};
        const auto result = run_redirected(directory.path(), env, c.input, {}, c.closed);
        EXPECT_EQ(result.exit_status, 0) << result.errors;
        const std::string log = read_file(directory.path() / "ports.log");
        EXPECT_TRUE(only_port_accesses(log)) << log.substr(0, 200);
        if (c.card_read) {
            EXPECT_EQ(read_file(directory.path() / "CARTE.CAR"), read_file(sample_card()));
            EXPECT_FALSE(log.empty());
        } else {
            EXPECT_EQ(log, "");
            EXPECT_NE(result.output.find("Entr\x82"
                                         "e hors des limites du fichier"),
                      std::string::npos)
                << result.output;
        }
    }
}

}  // namespace
}  // namespace torvelin
