// tmux is taken for a terminal that erases in the current background colour, although none of its
// own descriptions says so: this runs a real tmux on the erase sequences the renderer sends it and
// reads back the colours of the erased cells.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/terminal/terminal_sequences.hpp"

namespace torvelin::platform {
namespace {

std::string output_of(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    ::pclose(pipe);
    return out;
}

bool tmux_installed() {
    return std::system("tmux -V >/dev/null 2>&1") == 0;
}

TEST(Tmux, ErasesInTheCurrentBackgroundColour) {
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed";
    const TerminalSequences s = TerminalSequences::for_terminal("tmux-256color");
    ASSERT_TRUE(s.erases_in_background);
    // Each erase in its own background colour, with a mark after it so that the row's erased
    // cells are not trailing blanks, which tmux leaves out of what it gives back.
    std::string bytes = s.move_to(2, 0) + s.background[1] + s.erase_run[5] + s.attributes_off;
    bytes += s.move_to(2, 9) + "Z";
    bytes += s.move_to(4, 0) + s.background[2] + s.erase_to_row_end + s.attributes_off;
    bytes += s.move_to(4, 79) + "Z";
    bytes += s.move_to(7, 0) + s.background[3] + s.erase_below + s.attributes_off;
    bytes += s.move_to(24, 79) + "Z";

    const std::filesystem::path script =
        std::filesystem::temp_directory_path() / ("torvelin-tmux-" + std::to_string(::getpid()));
    std::ofstream(script, std::ios::binary) << bytes;
    const std::string tmux =
        "tmux -L torvelin-test-" + std::to_string(::getpid()) + " -f /dev/null";
    // The pane signals a channel once the bytes are out; the server reads the pane's output
    // before it takes that signal's client, and the capture's after that.
    ASSERT_EQ(std::system((tmux + " new-session -d -s erase -x 80 -y 25 \"cat '" + script.string() +
                           "'; " + tmux + " wait-for -S shown; exec sleep 30\"")
                              .c_str()),
              0);
    EXPECT_EQ(std::system(("timeout 10 " + tmux + " wait-for shown").c_str()), 0);
    const std::string screen = output_of(tmux + " capture-pane -t erase -p -e");
    std::system((tmux + " kill-server").c_str());
    std::filesystem::remove(script);

    EXPECT_NE(screen.find("\x1b[41m     \x1b[49m    Z"), std::string::npos) << screen;
    EXPECT_NE(screen.find("\x1b[42m" + std::string(79, ' ') + "\x1b[49mZ"), std::string::npos)
        << screen;
    EXPECT_NE(screen.find("\x1b[43m" + std::string(79, ' ') + "\x1b[49mZ\n"), std::string::npos)
        << screen;
}

}  // namespace
}  // namespace torvelin::platform
