// The command line of the built program: --help and --version answer and end it, anything else
// is a usage error, and neither starts the dialogue or draws a screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_runs.hpp"

namespace torvelin {
namespace {

using testing_support::Arguments;
using testing_support::one_card;
using testing_support::PtySession;
using testing_support::read_file;
using testing_support::run_redirected;
using testing_support::TemporaryDirectory;

// The dialogue's answers for one card: if an argument let the dialogue start, it would read them,
// make CARTE.CAR and print its screens.

// The variables of the README's table of the environment, the first name of each row.
std::vector<std::string> documented_variables() {
    const std::string readme = read_file(std::filesystem::path(TORVELIN_SOURCE_DIR) / "README.md");
    const std::regex row(R"(\n\| `(TORVELIN_[A-Z0-9_]+)`)");
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator(readme.begin(), readme.end(), row);
         it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1]);
    return names;
}

TEST(CommandLine, HelpTellsTheUsageEveryVariableAndTheManualIn80Columns) {
    TemporaryDirectory directory;
    const auto result = run_redirected(directory.path(), {}, one_card, {"--help"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.output.rfind("Usage: torvelin [--help | --version]\n", 0), 0u)
        << result.output;
    EXPECT_NE(result.output.find("man torvelin"), std::string::npos);
    const std::vector<std::string> variables = documented_variables();
    EXPECT_GE(variables.size(), 5u);
    for (const std::string& variable : variables)
        EXPECT_NE(result.output.find(variable), std::string::npos) << variable;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 80u) << "wider than an 80-column terminal: " << line;
    EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
}

TEST(CommandLine, VersionIsTheProjectVersion) {
    TemporaryDirectory directory;
    const auto result = run_redirected(directory.path(), {}, one_card, {"--version"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.output, "torvelin " TORVELIN_VERSION "\n");
    EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
}

TEST(CommandLine, AnyOtherArgumentsAreAUsageErrorNamingTheFirstWrongOne) {
    const struct {
        Arguments arguments;
        std::string named;
    } cases[] = {
        {{"-h"}, "-h"},
        {{"--helpx"}, "--helpx"},
        {{"--HELP"}, "--HELP"},
        {{"help"}, "help"},
        {{""}, ""},
        {{"--"}, "--"},
        {{"--help", "x"}, "x"},
        {{"--version", "--help"}, "--help"},
        {{"a", "--help"}, "a"},
    };
    for (const auto& [arguments, named] : cases) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        TemporaryDirectory directory;
        const auto result = run_redirected(directory.path(), {}, one_card, arguments);
        EXPECT_EQ(result.exit_status, 2);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.errors, "torvelin: unexpected argument '" + named +
                                     "'; usage: torvelin [--help | --version]\n");
        EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
    }
}

// In a terminal, the answer and the usage error are printed where the shell left the cursor:
// the screen is not cleared and no question is asked.
TEST(CommandLine, InATerminalNoScreenIsDrawn) {
    const struct {
        Arguments arguments;
        int exit_status;
        std::string first_row;
    } cases[] = {
        {{"--version"}, 0, "torvelin " TORVELIN_VERSION},
        {{"--bogus"},
         2,
         "torvelin: unexpected argument '--bogus'; usage: torvelin [--help | --version]"},
    };
    for (const auto& [arguments, exit_status, first_row] : cases) {
        SCOPED_TRACE(arguments[0]);
        TemporaryDirectory directory;
        PtySession terminal(directory.path(), {}, 25, 80, arguments);
        EXPECT_EQ(terminal.wait_for_exit(), exit_status);
        EXPECT_EQ(terminal.row(0), first_row);
        EXPECT_EQ(terminal.screen_text().find("888"), std::string::npos) << terminal.screen_text();
        EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
    }
}

}  // namespace
}  // namespace torvelin
