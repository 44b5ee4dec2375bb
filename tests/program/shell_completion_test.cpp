// The bash completion of both programs, in a real bash: its function driven word by word in a
// folder of card images, and one Tab typed at an interactive bash in a terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_runs.hpp"

namespace torvelin {
namespace {

using testing_support::Arguments;
using testing_support::PtySession;
using testing_support::run_captured;
using testing_support::TemporaryDirectory;
using testing_support::write_file;

const std::string completions = TORVELIN_SOURCE_DIR "/completion/";

// A collection as it lies on a disk: card images with both cases of the extension, a name with
// a blank, a folder of images, and files that are no card image.
void write_completion_collection(const std::filesystem::path& directory) {
    for (const char* name : {"A.CAR", "b.car", "with space.CAR", "notes.txt", "card.hex"})
        write_file(directory / name, "");
    std::filesystem::create_directories(directory / "cartes");
    std::filesystem::create_directories(directory / "old reads");
    write_file(directory / "cartes" / "X.CAR", "");
}

// The words bash offers for the last word of the command line, one a line, in bash's order.
std::string completed(const std::filesystem::path& directory, const std::string& program,
                      const Arguments& words) {
    const std::string script =
        "source \"$1\"; shift; function=$1; shift; COMP_WORDS=(\"$@\"); "
        "COMP_CWORD=$(($# - 1)); \"$function\"; "
        "printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort";
    Arguments arguments{"--norc",
                        "--noprofile",
                        "-c",
                        script,
                        "bash",
                        completions + program,
                        program == "torvelin" ? "_torvelin" : "_torvelin_decode",
                        program};
    arguments.insert(arguments.end(), words.begin(), words.end());
    const auto result = run_captured(directory, {}, "", "/bin/bash", arguments, {}, {});
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    EXPECT_EQ(result.errors, "");
    return result.output == "\n" ? "" : result.output;
}

TEST(ShellCompletion, OffersTheOptionsTheCardImagesAndTheirFolders) {
    struct Case {
        std::string program;
        Arguments words;  // after the program's name, the last the one being completed
        std::string offered;
    } const cases[] = {
        {"torvelin", {"--"}, "--help\n--version\n"},
        {"torvelin", {"--v"}, "--version\n"},
        // The dialogue takes one argument alone: nothing after it.
        {"torvelin", {"--help", ""}, ""},
        {"torvelin-decode", {"--t"}, "--table\n"},
        {"torvelin-decode", {"--c"}, "--compare\n--csv\n"},
        {"torvelin-decode",
         {"--table", "--"},
         "--\n--compare\n--csv\n--help\n--html\n--json\n--output\n--svg\n--table\n--version\n"},
        {"torvelin-decode", {"--svg", "--output", ""}, "cartes\nold reads\n"},
        {"torvelin-decode", {""}, "A.CAR\nb.car\ncartes\nold reads\nwith space.CAR\n"},
        {"torvelin-decode", {"--compare", "A.CAR", "w"}, "with space.CAR\n"},
        {"torvelin-decode", {"c"}, "cartes\n"},
        {"torvelin-decode", {"cartes/"}, "cartes/X.CAR\n"},
        {"torvelin-decode", {"notes"}, ""},
        // After "--" a word that begins with a dash is a file's name.
        {"torvelin-decode", {"--", "--t"}, ""},
    };
    TemporaryDirectory directory;
    write_completion_collection(directory.path());
    for (const Case& c : cases) {
        std::string line = c.program;
        for (const std::string& word : c.words) line += " '" + word + "'";
        SCOPED_TRACE(line);
        EXPECT_EQ(completed(directory.path(), c.program, c.words), c.offered);
    }
}

// What a user sees: a Tab at an interactive bash completes the name, its blank quoted.
TEST(ShellCompletion, TabCompletesANameWithABlankInAnInteractiveBash) {
    TemporaryDirectory directory;
    write_completion_collection(directory.path());
    const auto shell = PtySession::shell(directory.path(), {});
    ASSERT_TRUE(shell->wait_for_text("sh>"));
    shell->type("source '" + completions + "torvelin-decode'\r");
    shell->type("torvelin-decode --table wi\t");
    EXPECT_TRUE(shell->wait_for_text("torvelin-decode --table with\\ space.CAR"))
        << shell->screen_text();
    shell->type(
        "\x15"
        "torvelin-decode car\t");
    EXPECT_TRUE(shell->wait_for_text("torvelin-decode cartes/")) << shell->screen_text();
    shell->type(
        "\x15"
        "exit\r");
    shell->wait_for_exit();
}

}  // namespace
}  // namespace torvelin
