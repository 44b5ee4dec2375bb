// tools/install-dependencies run against stand-ins for the package tools, on a PATH that holds
// nothing else: the packages it finds missing, and how it asks for them (as root, through sudo,
// or, with neither, one line saying what to run as root).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/support/program_runs.hpp"

namespace torvelin::testing_support {
namespace {

const std::filesystem::path install_dependencies =
    std::filesystem::path(TORVELIN_SOURCE_DIR) / "tools" / "install-dependencies";

struct InstallRun {
    RedirectedResult result;
    std::string calls;  // each call of apt-get or sudo, one a line
};

// The stand-ins: dpkg-query knows the packages of the list INSTALLED, id says the user FAKE_UID,
// apt-get and sudo log their calls (sudo then runs what it was given).
void write_stand_in(const std::filesystem::path& path, const std::string& body) {
    write_file(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
}

// Builds a fresh folder of tools for each call, runs the script with PATH set to that folder
// alone, and returns its result with the logged calls. A uid of "0" plays root; `installed` lists
// one package a line.
InstallRun run_install_dependencies(const std::string& uid, bool with_sudo,
                                    const std::string& installed, const Arguments& arguments) {
    TemporaryDirectory work;
    const std::filesystem::path bin = work.path() / "bin";
    std::filesystem::create_directory(bin);
    for (const char* tool : {"grep", "env", "cat"})
        std::filesystem::create_symlink(std::filesystem::path("/usr/bin") / tool, bin / tool);
    write_file(work.path() / "installed", installed);
    // The empty loop leaves the last argument in p, which is taken as the package name. grep -x
    // matches whole lines, so an installed "file" does not answer for a longer name containing it.
    // An unlisted package gives status 1 and no output.
    write_stand_in(bin / "dpkg-query",
                   "for p; do :; done\n"
                   "if grep -qx \"$p\" \"$INSTALLED\"; then echo 'install ok installed'; "
                   "else exit 1; fi\n");
    write_stand_in(bin / "id", "echo \"$FAKE_UID\"\n");
    write_stand_in(bin / "apt-get", "echo \"apt-get $*\" >>\"$CALLS\"\n");
    if (with_sudo) write_stand_in(bin / "sudo", "echo sudo >>\"$CALLS\"\nexec \"$@\"\n");
    const Environment env = {{"PATH", bin.string()},
                             {"INSTALLED", (work.path() / "installed").string()},
                             {"FAKE_UID", uid},
                             {"CALLS", (work.path() / "calls").string()}};
    InstallRun run;
    run.result =
        run_captured(work.path(), env, "", install_dependencies.c_str(), arguments, {}, {});
    // The log comes into being with the first logged call. When there is none, calls stays empty,
    // which the tests compare with "".
    if (std::filesystem::exists(work.path() / "calls"))
        run.calls = read_file(work.path() / "calls");
    return run;
}

// Must name every package the script wants for building, one a line: a test expects no call at all
// with this list. A package added to the script's build set has to be added here too.
const std::string build_packages_installed =
    "cmake\nninja-build\ng++\npkg-config\nlibncurses-dev\nlibftdi1-dev\nnlohmann-json3-dev\nscdoc\n"
    "dpkg-dev\nfile\n"
    "man-db\ngettext\n";

TEST(InstallDependencies, InstallsOnlyWhatBuildingNeedsUnlessAskedForTheTests) {
    const InstallRun build = run_install_dependencies("0", false, "cmake\n", {});
    EXPECT_EQ(build.result.exit_status, 0) << build.result.errors;
    EXPECT_NE(build.calls.find("apt-get update"), std::string::npos) << build.calls;
    // The leading space ties the match to the start of an argument, so the name is not found in
    // the middle of a longer one.
    EXPECT_NE(build.calls.find(" g++"), std::string::npos) << build.calls;
    EXPECT_NE(build.calls.find(" scdoc"), std::string::npos) << build.calls;
    EXPECT_NE(build.calls.find(" gettext"), std::string::npos) << build.calls;
    EXPECT_EQ(build.calls.find(" cmake"), std::string::npos)
        << "installed already: " << build.calls;
    // Searched without a leading space, so the name may not turn up anywhere in the calls.
    for (const char* test_package : {"libgtest-dev", "clang-tidy", "lintian", "tmux"})
        EXPECT_EQ(build.calls.find(test_package), std::string::npos) << build.calls;

    // With nothing missing, even apt-get update must be left out.
    const InstallRun nothing_missing =
        run_install_dependencies("0", false, build_packages_installed, {});
    EXPECT_EQ(nothing_missing.result.exit_status, 0);
    EXPECT_EQ(nothing_missing.calls, "");

    const InstallRun tests =
        run_install_dependencies("0", false, build_packages_installed, {"--tests"});
    EXPECT_EQ(tests.result.exit_status, 0) << tests.result.errors;
    for (const char* test_package :
         {"libgtest-dev", "clang-tidy", "lintian", "tmux", "qemu-system-x86", "busybox-static",
          "chromium", "librsvg2-bin", "locales", "bash-completion"})
        EXPECT_NE(tests.calls.find(std::string(" ") + test_package), std::string::npos)
            << test_package << " in " << tests.calls;
    EXPECT_EQ(tests.calls.find(" g++"), std::string::npos) << tests.calls;

    // A misspelt option has to stop the script before it acts. The installed list is empty, so a
    // run that went on regardless would have packages to ask for and would leave calls in the log.
    const InstallRun wrong = run_install_dependencies("0", false, "", {"--test"});
    EXPECT_EQ(wrong.result.exit_status, 2);
    EXPECT_EQ(wrong.calls, "");
}

TEST(InstallDependencies, AsksThroughSudoOrSaysWhatToRunAsRoot) {
    const InstallRun with_sudo = run_install_dependencies("1000", true, "", {});
    EXPECT_EQ(with_sudo.result.exit_status, 0) << with_sudo.result.errors;
    // The 28 characters are "sudo" and its newline (5), "apt-get update -qq" and its newline (19),
    // and the next "sudo" (4). They show that update and the command after it each go through
    // sudo, without fixing the package list.
    EXPECT_EQ(with_sudo.calls.substr(0, 28), "sudo\napt-get update -qq\nsudo") << with_sudo.calls;

    // The build packages are installed, so only test packages are missing and the suggested
    // command begins its list with libgtest-dev.
    const InstallRun neither =
        run_install_dependencies("1000", false, build_packages_installed, {"--tests"});
    EXPECT_EQ(neither.result.exit_status, 1);
    EXPECT_EQ(neither.calls, "");
    EXPECT_EQ(neither.result.output, "");
    const std::string& line = neither.result.errors;
    // The first newline has to be the last character, which rules out a second line.
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line: " << line;
    EXPECT_NE(line.find("as root, run: apt-get update && apt-get install libgtest-dev"),
              std::string::npos)
        << line;
}

}  // namespace
}  // namespace torvelin::testing_support
