// The program inside GNU screen, which erases in the terminal's default colours rather than the
// current background: every cell of the screens still shows black on the terminal outside it,
// also when GNU screen was started from a tmux pane and hands tmux's TMUX on to its windows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/program_runs.hpp"

namespace torvelin {
namespace {

using testing_support::PtySession;
using testing_support::TemporaryDirectory;
using testing_support::with_sample_card;

bool gnu_screen_installed() {
    return std::system("command -v screen >/dev/null 2>&1") == 0;
}

// The cells whose background is not black, counted, with the first few as "row:column".
std::string cells_not_black(const PtySession& terminal) {
    std::string faults;
    int count = 0;
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            if (terminal.background(row, column) == 0) continue;
            if (++count <= 12) faults += " " + std::to_string(row) + ":" + std::to_string(column);
        }
    }
    return count == 0 ? std::string() : std::to_string(count) + " cells:" + faults;
}

// GNU screen's session outlives the terminal it was started in: it is ended by name.
class GnuScreenSession {
public:
    explicit GnuScreenSession(const TemporaryDirectory& directory)
        : sockets_((directory.path() / "sockets").string()) {}
    ~GnuScreenSession() {
        std::system(("SCREENDIR='" + sockets_ + "' screen -S " + name + " -X quit >/dev/null 2>&1")
                        .c_str());
    }
    GnuScreenSession(const GnuScreenSession&) = delete;
    GnuScreenSession& operator=(const GnuScreenSession&) = delete;
    const std::string& sockets() const { return sockets_; }
    static constexpr const char* name = "torvelin-test";

private:
    std::string sockets_;
};

TEST(GnuScreen, EveryScreenIsBlackEverywhere) {
    if (!gnu_screen_installed()) GTEST_SKIP() << "GNU screen is not installed";
    for (const bool from_tmux : {false, true}) {
        SCOPED_TRACE(from_tmux ? "started from a tmux pane" : "started from a shell");
        TemporaryDirectory directory;
        GnuScreenSession session(directory);
        auto env = with_sample_card();
        env["SCREENDIR"] = session.sockets();
        if (from_tmux) env["TMUX"] = "/tmp/tmux-0/default,4242,0";
        const auto shell = PtySession::shell(directory.path(), env);
        ASSERT_TRUE(shell->wait_for_text("sh>"));
        shell->type(std::string("exec screen -S ") + GnuScreenSession::name + " -c /dev/null " +
                    PtySession::program_path() + "\r");
        ASSERT_TRUE(shell->wait_for_cursor_shown_at(54)) << shell->screen_text();
        EXPECT_EQ(cells_not_black(*shell), "") << shell->screen_text();
        shell->type("888\r");
        ASSERT_TRUE(shell->wait_for_text("nom du fichier (sans extension) ?"));
        ASSERT_TRUE(shell->wait_for_cursor_shown_at(34)) << shell->screen_text();
        EXPECT_EQ(cells_not_black(*shell), "") << shell->screen_text();
        shell->type("\r\r");
        ASSERT_TRUE(shell->wait_for_text("tester une autre carte (O/n?")) << shell->screen_text();
        EXPECT_EQ(cells_not_black(*shell), "") << shell->screen_text();
        shell->type("n\r");
        EXPECT_EQ(shell->wait_for_exit(), 0);
    }
}

}  // namespace
}  // namespace torvelin
