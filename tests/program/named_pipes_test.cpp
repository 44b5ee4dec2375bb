// Paths that a setting or the decoder's command line names may be pipes: one with its writer (as
// a shell's `<(...)` gives) is read, a FIFO that nobody writes to or reads is refused at once
// with one line, never waited on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/program_runs.hpp"

namespace torvelin {
namespace {

using namespace std::chrono_literals;
using testing_support::Environment;
using testing_support::one_card;
using testing_support::read_file;
using testing_support::run_decoder;
using testing_support::run_redirected;
using testing_support::sample_card;
using testing_support::TemporaryDirectory;
using testing_support::with_sample_card;

std::filesystem::path make_fifo(const std::filesystem::path& path) {
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
}

// Writes the bytes into the FIFO once a reader opens it, as the writer of a `<(...)` does.
class FifoWriter {
public:
    FifoWriter(const std::filesystem::path& fifo, std::string bytes)
        : fifo_(fifo), thread_([fifo, bytes = std::move(bytes)] {
              const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
              if (fd < 0) return;
              for (std::size_t done = 0; done < bytes.size();) {
                  const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
                  if (wrote <= 0) break;
                  done += static_cast<std::size_t>(wrote);
              }
              ::close(fd);
          }) {}
    // A program that never opened the FIFO would leave the writer waiting: a reader of our own
    // lets it go.
    ~FifoWriter() {
        const int reader = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        thread_.join();
        if (reader >= 0) ::close(reader);
    }
    FifoWriter(const FifoWriter&) = delete;
    FifoWriter& operator=(const FifoWriter&) = delete;

private:
    std::filesystem::path fifo_;
    std::thread thread_;
};

TEST(NamedPipes, ACardImageThroughAPipeIsReadAndAFifoWithoutWriterRefused) {
    {
        TemporaryDirectory directory;
        const auto fifo = make_fifo(directory.path() / "card.fifo");
        const FifoWriter writer(fifo, read_file(sample_card()));
        const auto result =
            run_redirected(directory.path(), {{"TORVELIN_PORT", "sim:" + fifo.string()}}, one_card);
        EXPECT_EQ(result.exit_status, 0) << result.errors;
        EXPECT_EQ(read_file(directory.path() / "CARTE.CAR"), read_file(sample_card()));
    }
    TemporaryDirectory directory;
    const auto fifo = make_fifo(directory.path() / "card.fifo");
    const auto start = std::chrono::steady_clock::now();
    const auto result =
        run_redirected(directory.path(), {{"TORVELIN_PORT", "sim:" + fifo.string()}}, one_card);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "refused, not waited on";
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, "torvelin: TORVELIN_PORT: card image " + fifo.string() +
                                 ": nothing to read within a second (a pipe that nobody "
                                 "writes to)\n");
}

TEST(NamedPipes, ThePortLogIsAnyWritableFileButAFifoThatNobodyReads) {
    {
        TemporaryDirectory directory;
        Environment env = with_sample_card();
        env["TORVELIN_PORT_LOG"] = "/dev/stderr";
        const auto result = run_redirected(directory.path(), env, one_card);
        EXPECT_EQ(result.exit_status, 0) << result.errors;
        EXPECT_TRUE(result.errors.starts_with("W 0378 00\nR 0379 ")) << result.errors;
    }
    TemporaryDirectory directory;
    Environment env = with_sample_card();
    const auto fifo = make_fifo(directory.path() / "log.fifo");
    env["TORVELIN_PORT_LOG"] = fifo.string();
    const auto result = run_redirected(directory.path(), env, one_card);
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors,
              "torvelin: TORVELIN_PORT_LOG: " + fifo.string() + ": a pipe that nobody reads\n");
}

// A FIFO named alone is refused with one line; in a directory it is skipped with one, and the
// cards beside it are decoded.
TEST(NamedPipes, TheDecoderRefusesOrSkipsAFifoAndDecodesTheRest) {
    TemporaryDirectory directory;
    const auto fifo = make_fifo(directory.path() / "b.fifo");
    std::filesystem::copy_file(sample_card(), directory.path() / "a.car");
    const auto alone = run_decoder(directory.path(), {fifo.string()});
    EXPECT_EQ(alone.exit_status, 2);
    EXPECT_EQ(alone.output, "");
    EXPECT_EQ(alone.errors, "torvelin-decode: card image " + fifo.string() +
                                ": nothing to read within a second (a pipe that nobody writes "
                                "to)\n");
    const auto listed = run_decoder(directory.path(), {"--table", directory.path().string()});
    EXPECT_EQ(listed.errors,
              "torvelin-decode: " + fifo.string() + ": not a regular file, skipped\n");
    EXPECT_NE(listed.output.find("a.car"), std::string::npos) << listed.output;
    EXPECT_EQ(listed.output.find("b.fifo"), std::string::npos) << listed.output;
}

}  // namespace
}  // namespace torvelin
