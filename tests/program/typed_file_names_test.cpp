// Answers to the file-name question as an operator types them, through the whole program: the
// file each one makes, or the report it ends with, and no other file made anywhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/program_runs.hpp"

namespace torvelin {
namespace {

using testing_support::read_file;
using testing_support::run_redirected;
using testing_support::sample_card;
using testing_support::TemporaryDirectory;

std::set<std::string> car_files_below(const std::filesystem::path& root) {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.path().extension() == ".CAR")
            found.insert(std::filesystem::relative(entry.path(), root).string());
    return found;
}

// The program runs in CARTES, with DATA below it; drive A is the directory A beside it.
TEST(TypedFileNames, EachAnswerGivesItsFileOrItsReport) {
    struct Case {
        std::string typed;
        std::string host_file;  // relative to the directory above CARTES; empty for a report
        std::string report;
    };
    const std::vector<Case> cases = {
        {"", "CARTES/CARTE.CAR", ""},
        {"c:x", "CARTES/X.CAR", ""},
        {"data/x", "CARTES/DATA/X.CAR", ""},
        {"DATA\\\\x", "CARTES/DATA/X.CAR", ""},
        {"..\\x", "X.CAR", ""},
        {"a:x", "A/X.CAR", ""},
        {"abcdefgh", "CARTES/ABCDEFGH.CAR", ""},
        {"SCRN", "CARTES/SCRN.CAR", ""},
        {"\x82t\x82", "CARTES/\x82T\x82.CAR", ""},
        {"abcdefghi", "", "Nom de fichier incorrect"},
        {"..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\x", "", "Nom de fichier incorrect"},
        {"x:", "", "P\x82riph\x82rique non disponible"},
        {"d:x", "", "P\x82riph\x82rique non disponible"},
        {"Q:\\X", "", "Trop de fichiers"},
        {"kybd:", "", "Mode d'acc\x8As au fichier incorrect"},
        {"nodir\\x", "", "Chemin d'acc\x8As introuvable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TemporaryDirectory directory;
        const auto cartes = directory.path() / "CARTES";
        std::filesystem::create_directories(cartes / "DATA");
        std::filesystem::create_directories(directory.path() / "A");
        const auto result = run_redirected(
            cartes,
            {{"TORVELIN_PORT", "sim:" + sample_card().string()}, {"TORVELIN_DRIVE_A", "../A"}},
            "888\n" + c.typed + "\n\nn\n");
        EXPECT_EQ(result.exit_status, 0) << result.errors;
        if (c.report.empty()) {
            EXPECT_EQ(result.output.find(" dans ligne "), std::string::npos) << result.output;
            EXPECT_EQ(car_files_below(directory.path()), std::set<std::string>{c.host_file});
            EXPECT_EQ(read_file(directory.path() / c.host_file), read_file(sample_card()));
        } else {
            EXPECT_NE(result.output.find("\r\n" + c.report + " dans ligne "), std::string::npos)
                << result.output;
            EXPECT_TRUE(car_files_below(directory.path()).empty());
        }
    }
}

// A name that is a symbolic link to nothing is refused, not created through: the file would
// appear wherever the link points, which nobody checked. A link to an existing file is written
// through as that file.
TEST(TypedFileNames, ALinkToNothingIsAPathNotFound) {
    const std::vector<std::string> targets = {"MISSING.CAR", "elsewhere/MISSING.CAR",
                                              "/nonexistent"};
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        TemporaryDirectory directory;
        std::filesystem::create_directory(directory.path() / "elsewhere");
        std::filesystem::create_symlink(target, directory.path() / "CARTE.CAR");
        const auto result = run_redirected(
            directory.path(), {{"TORVELIN_PORT", "sim:" + sample_card().string()}}, "888\n\n\nn\n");
        EXPECT_EQ(result.exit_status, 0) << result.errors;
        EXPECT_NE(result.output.find("\r\nChemin d'acc\x8As introuvable dans ligne "),
                  std::string::npos)
            << result.output;
        EXPECT_TRUE(std::filesystem::is_symlink(directory.path() / "CARTE.CAR"));
        EXPECT_FALSE(std::filesystem::exists(directory.path() / "CARTE.CAR"));
    }

    TemporaryDirectory directory;
    testing_support::write_file(directory.path() / "TARGET.CAR", "old");
    std::filesystem::create_symlink("TARGET.CAR", directory.path() / "CARTE.CAR");
    const auto result = run_redirected(
        directory.path(), {{"TORVELIN_PORT", "sim:" + sample_card().string()}}, "888\n\n\nn\n");
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    EXPECT_EQ(read_file(directory.path() / "TARGET.CAR"), read_file(sample_card()));
}

}  // namespace
}  // namespace torvelin
