/*
 * Drives the host file layer through drive-letter paths and checks the outcome on the real file
 * system. One test builds settings from a map that stands in for the environment and compares the
 * drives, current directories and printer paths that come out. The other tests share a fixture
 * holding a temporary tree and a HostFiles made from that tree's settings. They open or create a
 * file, pass the returned handle to write, truncate and close, and then read the result back with
 * helpers that bypass HostFiles. Expected failures are compared as FileFailure values, so each
 * wrong path is told apart by its kind.
 */
#include "platform/host/host_files.hpp"

#include <gtest/gtest.h>

#include <map>

#include "tests/support/file_fixture.hpp"

namespace torvelin {
namespace {

using platform::FileFailure;
using testing_support::read_file;
using testing_support::size_on_disk;
using testing_support::TemporaryDirectory;

// Builds the settings from `variables` instead of the process environment, so a test neither
// depends on nor changes the real one.
platform::HostFilesSettings settings_from(const std::map<std::string, std::string>& variables,
                                          const std::filesystem::path& working_directory) {
    // The lookup captures by reference and returns pointers into the map's own strings, so the map
    // must live as long as those pointers are used.
    return platform::host_files_settings(
        [&](const char* name) -> const char* {
            // A name that is absent gives null, while a name set to nothing gives an empty string;
            // the tests need both.
            const auto found = variables.find(name);
            return found == variables.end() ? nullptr : found->second.c_str();
        },
        working_directory);
}

TEST(HostFilesSettings, DrivesAndPrintersComeFromTheEnvironment) {
    TemporaryDirectory directory;
    const auto& d = directory.path();
    // Drive B is given below as the relative path disk/b, so it must exist under the working
    // directory passed to settings_from.
    std::filesystem::create_directories(d / "disk" / "b");
    const auto settings = settings_from({{"TORVELIN_DRIVE_A", (d / "disk").string()},
                                         {"TORVELIN_DRIVE_B", "disk/b"},  // below the working one
                                         {"TORVELIN_DRIVE_C", (d / "disk").string()},
                                         {"TORVELIN_DRIVE_D", ""},
                                         {"TORVELIN_DRIVE_E", (d / "missing").string()},
                                         {"TORVELIN_LPT2", "/tmp/printer"},
                                         {"TORVELIN_LPT3", ""}},
                                        d);
    const platform::HostFiles files{settings};
    // C is current although A and B are mapped too. C also ignores its variable: the checks below
    // find it at the host's root, in the working directory.
    EXPECT_EQ(files.current_drive(), 'C');

    // A current directory is written without drive or leading separator and with backslashes, so a
    // working directory /tmp/x is expected as tmp\x.
    std::string below_root = d.relative_path().string();
    for (char& c : below_root)
        if (c == '/') c = '\\';
    // An empty string means that the drive exists and stands at its root; nullopt means that there
    // is no such drive. D is set but empty, Z is not set, and a lower-case letter or a digit names
    // no drive.
    const std::map<char, std::optional<std::string>> directories = {
        {'A', ""},           {'B', ""},           {'C', below_root},
        {'D', std::nullopt}, {'E', std::nullopt},  // its directory is not there
        {'Z', std::nullopt}, {'a', std::nullopt}, {'1', std::nullopt},
    };
    for (const auto& [drive, expected] : directories) {
        SCOPED_TRACE(drive);
        EXPECT_EQ(files.current_directory(drive), expected);
    }
    // Both separators are accepted, even mixed in one path, and the letters keep their case. An
    // unmapped drive gives no host path at all.
    EXPECT_EQ(files.host_path("A:\\X.CAR"), d / "disk" / "X.CAR");
    EXPECT_EQ(files.host_path("B:/X.CAR"), d / "disk" / "b" / "X.CAR");
    EXPECT_EQ(files.host_path("C:\\TMP/X\\Y.CAR"), "/TMP/X/Y.CAR");
    EXPECT_EQ(files.host_path("Z:\\X"), std::nullopt);

    // LPT1 is unset and LPT3 is empty, and both fall back to the device of their position, lp0 and
    // lp2. LPT2 takes the path it was given.
    const std::array<std::filesystem::path, 3> printers = {"/dev/lp0", "/tmp/printer", "/dev/lp2"};
    EXPECT_EQ(settings.printers, printers);
}

struct HostFilesOnTree : ::testing::Test {
    // Must stay declared before `files`, whose initializer asks the tree for its settings; it is
    // also destroyed after it.
    testing_support::FileTree tree;
    platform::HostFiles files{tree.settings()};
};

// The directory decides the kind of failure: where CARTES exists a missing file is file_not_found,
// and below a missing directory the same name is path_not_found.
TEST_F(HostFilesOnTree, OpenTellsAMissingFileFromAMissingDirectory) {
    EXPECT_EQ(files.open_for_writing("C:\\CARTES\\X.CAR").failure, FileFailure::file_not_found);
    EXPECT_EQ(files.open_for_writing("C:\\CARTES\\NODIR\\X.CAR").failure,
              FileFailure::path_not_found);
    EXPECT_EQ(files.open_for_writing("C:\\NODIR\\X\\").failure, FileFailure::path_not_found);
    EXPECT_EQ(files.open_for_writing("C:\\CARTES").failure, FileFailure::access_denied);
    // The link exists but its target does not. This counts as path_not_found, unlike a name that
    // is not there at all.
    std::filesystem::create_symlink("MISSING.CAR", tree.cartes / "LINK.CAR");
    EXPECT_EQ(files.open_for_writing("C:\\CARTES\\LINK.CAR").failure, FileFailure::path_not_found);
}

TEST_F(HostFilesOnTree, CreateNeverReplacesAndOpenNeverCuts) {
    const auto path = tree.cartes / "X.CAR";
    const auto created = files.create("C:\\CARTES\\X.CAR");
    ASSERT_FALSE(created.failure);
    const std::uint8_t bytes[] = {'a', 'b', 'c'};
    EXPECT_EQ(files.write(created.handle, bytes).written, 3u);
    EXPECT_FALSE(files.close(created.handle));
    // The name is taken now, so a second create must fail and leave the three bytes as they were.
    EXPECT_TRUE(files.create("C:\\CARTES\\X.CAR").failure);
    EXPECT_EQ(read_file(path), "abc");

    const auto opened = files.open_for_writing("C:\\CARTES\\X.CAR");
    ASSERT_FALSE(opened.failure);
    EXPECT_FALSE(files.is_character_device(opened.handle));
    EXPECT_EQ(read_file(path), "abc");
    // The write starts at offset 0 and turns abc into Zbc; truncating at position 1 then leaves Z.
    const std::uint8_t one[] = {'Z'};
    files.write(opened.handle, one);
    EXPECT_FALSE(files.truncate(opened.handle));  // at the position after the byte written
    EXPECT_EQ(read_file(path), "Z");
    files.close(opened.handle);
}

// A write that the file size limit stops keeps what fitted and says why the rest is missing.
TEST_F(HostFilesOnTree, WritePastTheFileSizeLimitReportsWhatFitted) {
    const auto opened = files.create("C:\\CARTES\\X.CAR");
    ASSERT_FALSE(opened.failure);
    const std::vector<std::uint8_t> bytes(512, 'x');
    platform::WriteResult result;
    {
        // The limit covers the write alone, so the create before it and the checks after it run
        // without one.
        testing_support::FileSizeLimit limit(100);
        result = files.write(opened.handle, bytes);
    }
    // Both members are filled at once: 100 of the 512 bytes were written, and the failure tells
    // why the other 412 were not.
    EXPECT_EQ(result.written, 100u);
    EXPECT_EQ(result.failure, FileFailure::no_space);
    EXPECT_EQ(size_on_disk(tree.cartes / "X.CAR"), 100u);
    files.close(opened.handle);
}

TEST_F(HostFilesOnTree, DevicesAndPrinters) {
    // The link leads to a character device of the host, and the handle must report what the link
    // leads to, not a plain file.
    std::filesystem::create_symlink("/dev/null", tree.cartes / "NUL");
    const auto device = files.open_for_writing("C:\\CARTES\\NUL");
    ASSERT_FALSE(device.failure);
    EXPECT_TRUE(files.is_character_device(device.handle));
    files.close(device.handle);

    const auto printer = files.open_printer(1);
    ASSERT_FALSE(printer.failure);
    files.close(printer.handle);
    EXPECT_EQ(files.open_printer(2).failure, FileFailure::file_not_found);
}

// A printer opened before the program knew that it prints on the reader's port (the echo
// switched on before the port address was typed) takes no more bytes once that is known.
TEST_F(HostFilesOnTree, APrinterRefusedOnceOpenTakesNoMoreBytes) {
    bool refused = false;
    // The predicate reads `refused` by reference, so the test can change its answer while the
    // printer is open. Asking it at open time alone would let the second write through.
    files.refuse_printer_when([&refused](const std::filesystem::path&) { return refused; });
    const auto printer = files.open_printer(1);
    ASSERT_FALSE(printer.failure);
    const std::uint8_t byte = 'x';
    EXPECT_EQ(files.write(printer.handle, {&byte, 1}).written, 1u);
    refused = true;
    const auto result = files.write(printer.handle, {&byte, 1});
    EXPECT_EQ(result.written, 0u);
    EXPECT_EQ(result.failure, FileFailure::unit_not_present);
    files.close(printer.handle);
}

}  // namespace
}  // namespace torvelin
