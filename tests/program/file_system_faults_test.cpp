// The built program writing its file on a file system that fails as network ones do: what a
// local disk would report at a write, they report only at the close, or never get done.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "tests/support/faulty_file_system.hpp"
#include "tests/support/program_runs.hpp"

namespace torvelin {
namespace {

using testing_support::Environment;
using testing_support::FaultyFileSystem;
using testing_support::one_card;
using testing_support::PtySession;
using testing_support::read_file;
using testing_support::run_redirected;
using testing_support::sample_card;
using testing_support::TemporaryDirectory;
using testing_support::wait_for_port_reads;
using testing_support::with_sample_card;

// A full disk, a full quota or a file too big, told by the close: the same error as at a write.
TEST(FileSystemFaults, AFullDiskToldAtTheCloseIsDiskFull) {
    for (const char* error : {"ENOSPC", "EDQUOT", "EFBIG"}) {
        SCOPED_TRACE(error);
        TemporaryDirectory directory;
        const FaultyFileSystem disk(directory.path() / "disk", {std::string("close=") + error});
        if (!disk.mounted()) GTEST_SKIP() << "this host cannot mount a FUSE file system";
        const auto result = run_redirected(disk.path(), with_sample_card(), one_card);
        EXPECT_EQ(result.exit_status, 0) << result.errors;
        EXPECT_NE(result.output.find("Disque satur\x82 dans ligne"), std::string::npos)
            << result.output;
        // Every byte reached the file before the close said otherwise.
        EXPECT_EQ(read_file(disk.path() / "CARTE.CAR"), read_file(sample_card()));
    }
}

// A file system whose every write is interrupted (a driver that always waits) would hold the
// program in its retries for ever: a termination asked for meanwhile ends it as anywhere else,
// at once, the terminal given back.
TEST(FileSystemFaults, ATerminationEndsRetriesOfAWriteThatIsAlwaysInterrupted) {
    TemporaryDirectory directory;
    const FaultyFileSystem disk(directory.path() / "disk", {"write=EINTR"});
    if (!disk.mounted()) GTEST_SKIP() << "this host cannot mount a FUSE file system";
    Environment env = with_sample_card();
    const auto port_log = directory.path() / "ports.log";
    env["TORVELIN_PORT_LOG"] = port_log.string();
    PtySession terminal(disk.path(), env);
    ASSERT_TRUE(terminal.wait_for_text("): ?"));
    terminal.type("888\r\r");
    ASSERT_TRUE(terminal.wait_for_text("pressez ENTREE")) << terminal.screen_text();
    terminal.type("\r");
    // The dump's first 512 bytes go to the file as its 513th byte is printed, after the 220th
    // bit's read; from then on the program retries that write.
    ASSERT_TRUE(wait_for_port_reads(port_log, 200));
    terminal.send_signal(SIGTERM);
    EXPECT_EQ(terminal.wait_for_exit(), 0);
    EXPECT_TRUE(terminal.cursor_visible());
    EXPECT_EQ(terminal.screen_text().find("Appuyez"), std::string::npos);
}

// A card image on a file system that interrupts every read: refused within a second, not tried
// for ever before the first screen.
TEST(FileSystemFaults, ACardImageWhoseReadsAreAlwaysInterruptedIsRefused) {
    TemporaryDirectory directory;
    const FaultyFileSystem disk(directory.path() / "disk", {"read=EINTR"});
    if (!disk.mounted()) GTEST_SKIP() << "this host cannot mount a FUSE file system";
    testing_support::write_file(disk.path() / "card.car", read_file(sample_card()));
    const auto card = (disk.path() / "card.car").string();
    const auto result =
        run_redirected(directory.path(), {{"TORVELIN_PORT", "sim:" + card}}, one_card);
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, "torvelin: TORVELIN_PORT: card image " + card +
                                 ": nothing to read within a second (a pipe that nobody writes "
                                 "to)\n");
}

// Between the file's name and the reading, its directory goes, or a directory takes its name:
// the bits would be written to a file that nobody can find. One line says so, with status 2,
// instead of "disponible".
TEST(FileSystemFaults, AFileThatLosesItsNameBeforeTheReadingEndsTheProgram) {
    struct Case {
        const char* what;
        void (*change)(const std::filesystem::path& work);
    };
    const Case cases[] = {
        {"the working directory removed",
         [](const std::filesystem::path& work) { std::filesystem::remove_all(work); }},
        {"a directory in the file's place",
         [](const std::filesystem::path& work) {
             std::filesystem::remove(work / "CARTE.CAR");
             std::filesystem::create_directory(work / "CARTE.CAR");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryDirectory directory;
        const auto work = directory.path() / "work";
        std::filesystem::create_directory(work);
        PtySession terminal(work, with_sample_card());
        ASSERT_TRUE(terminal.wait_for_text("): ?"));
        terminal.type("888\r\r");
        ASSERT_TRUE(terminal.wait_for_text("pressez ENTREE")) << terminal.screen_text();
        ASSERT_TRUE(std::filesystem::exists(work / "CARTE.CAR"));
        c.change(work);
        terminal.type("\r");
        EXPECT_EQ(terminal.wait_for_exit(), 2);
        const std::string screen = terminal.screen_text();
        EXPECT_NE(screen.find("torvelin: CARTE.CAR: the file was removed while it was written"),
                  std::string::npos)
            << screen;
        EXPECT_EQ(screen.find("disponible"), std::string::npos) << screen;
    }
}

}  // namespace
}  // namespace torvelin
