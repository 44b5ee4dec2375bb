/*
 * Runs tools/check-layout as a separate program and judges it by its exit status and error text.
 * Two tests build a small git checkout whose README table and includes are set up to break one
 * rule, and differ only in the table cell passed to the constructor. The last test turns the same
 * tool on this project's own sources.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/program_runs.hpp"

namespace torvelin {
namespace {

using testing_support::run_captured;
using testing_support::TemporaryDirectory;
using testing_support::write_file;

// A checkout of two folders whose table lets each use the other, and whose sources do.
class LayoutCheckout {
public:
    explicit LayoutCheckout(const std::string& uses_of_b) {
        // The table's first row is fixed, so a/ may use b/ in both tests. The argument fills the
        // last cell of the b/ row: "`a/`" allows the arrow back, "" allows none.
        write_file(root() / "README.md",
                   "# x\n\n### Layout\n\n| folder | what it holds | uses |\n|---|---|---|\n"
                   "| `a/` | one side | `b/` |\n| `b/` | the other | " +
                       uses_of_b + " |\n\n### Next\n");
        std::filesystem::create_directories(root() / "a");
        std::filesystem::create_directories(root() / "b");
        write_file(root() / "a/one.hpp", "#pragma once\n#include \"b/two.hpp\"\n");
        write_file(root() / "b/two.hpp", "#pragma once\n#include <vector>\n");
        // This include makes the arrow b/ -> a/. With a/one.hpp including b/two.hpp, the folders
        // form a circle although no single file includes itself through others.
        write_file(root() / "b/three.cpp", "#include \"b/two.hpp\"\n#include \"a/one.hpp\"\n");
        const std::string git = "git -C '" + root().string() + "' ";
        // The files are staged but not committed, so no git identity is needed.
        EXPECT_EQ(std::system((git + "init -q && " + git + "add -A").c_str()), 0);
    }
    const std::filesystem::path& root() const { return directory_.path(); }

    testing_support::RedirectedResult check() const {
        return run_captured(root(), {}, "", TORVELIN_SOURCE_DIR "/tools/check-layout",
                            {root().string()}, {}, {});
    }

private:
    TemporaryDirectory directory_;
};

TEST(LayoutCheck, FailsOnACircleBetweenFoldersThatTheTableAllows) {
    const LayoutCheckout checkout("`a/`");
    const auto result = checkout.check();
    EXPECT_NE(result.exit_status, 0);
    EXPECT_NE(result.errors.find("a circle between folders: "), std::string::npos) << result.errors;
    // The two arrows are looked for separately, so the circle may be reported starting from either
    // folder.
    EXPECT_NE(result.errors.find("a/ -> b/"), std::string::npos) << result.errors;
    EXPECT_NE(result.errors.find("b/ -> a/"), std::string::npos) << result.errors;
}

TEST(LayoutCheck, FailsOnAnArrowThatTheTableDoesNotAllowAndNamesTheInclude) {
    const LayoutCheckout checkout("");
    const auto result = checkout.check();
    EXPECT_NE(result.exit_status, 0);
    EXPECT_NE(result.errors.find("b/three.cpp includes a/one.hpp, an arrow b/ -> a/"),
              std::string::npos)
        << result.errors;
}

TEST(LayoutCheck, TheRepositoryKeepsTheArrowsOfItsTable) {
    const auto result = run_captured(TORVELIN_SOURCE_DIR, {}, "",
                                     TORVELIN_SOURCE_DIR "/tools/check-layout", {}, {}, {});
    EXPECT_EQ(result.exit_status, 0) << result.errors;
}

}  // namespace
}  // namespace torvelin
