// The built program writing its file on a file system that fails as network ones do: what a
// local disk would report at a write, they report only at the close, or never get done.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/faulty_file_system.hpp"
#include "tests/support/program_runs.hpp"

namespace torvelin {
namespace {

using testing_support::FaultyFileSystem;
using testing_support::one_card;
using testing_support::read_file;
using testing_support::run_redirected;
using testing_support::sample_card;
using testing_support::TemporaryDirectory;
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

}  // namespace
}  // namespace torvelin
