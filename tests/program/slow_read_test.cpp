// A slow reader (a long pace between port accesses): every change of the screen shows within the
// display's refresh interval of the access that caused it, not at the next change.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/terminal/terminal_display.hpp"
#include "tests/support/program_runs.hpp"

namespace torvelin {
namespace {

using testing_support::Environment;
using testing_support::PtySession;
using testing_support::read_file;
using testing_support::TemporaryDirectory;
using testing_support::with_sample_card;

std::size_t lines_in(const std::filesystem::path& log) {
    const std::string lines = read_file(log);
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), '\n'));
}

TEST(SlowRead, EachChangeShowsWithinTheRefreshIntervalOfItsPortAccess) {
    TemporaryDirectory directory;
    const std::filesystem::path log = directory.path() / "ports.log";
    Environment env = with_sample_card();
    // Far longer than the refresh interval: a change held back until the next one shows a pace
    // late or more.
    constexpr auto pace = std::chrono::milliseconds(600);
    env["TORVELIN_PORT_PACE"] = std::to_string(std::chrono::microseconds(pace).count());
    env["TORVELIN_PORT_LOG"] = log.string();
    // What the scheduler of a busy machine may add to the interval.
    constexpr auto allowance = std::chrono::milliseconds(250);
    constexpr auto bound = platform::TerminalDisplay::refresh_interval + allowance;
    static_assert(bound < pace);

    PtySession terminal(directory.path(), env);
    ASSERT_TRUE(terminal.wait_for_text("): ?"));
    terminal.type("888\r\r");
    ASSERT_TRUE(terminal.wait_for_text("pressez ENTREE"));
    terminal.type("\r");
    // The port log has a line per access: the detection's write and read, two writes that reset
    // the card, then a write and a read per bit.
    const auto wait_for_access = [&](std::size_t line) {
        // The screen is read meanwhile, a millisecond at a time.
        while (lines_in(log) < line) terminal.wait_for_text("-", std::chrono::milliseconds(1));
    };
    wait_for_access(2);
    platform::Frame cleared;
    cleared.cursor_visible = false;
    EXPECT_TRUE(terminal.wait_until_shows(cleared, bound)) << "the read screen's clearing";
    struct Event {
        std::size_t access;
        std::string shown;
    };
    const std::vector<Event> events = {{4, "CONTENU DE LA CARTE :\n"},
                                       {6, "CONTENU DE LA CARTE :\n1"},
                                       {9, "CONTENU DE LA CARTE :\n1 1"}};
    for (const Event& event : events) {
        SCOPED_TRACE(event.shown);
        wait_for_access(event.access);
        EXPECT_TRUE(terminal.wait_for_text(event.shown, bound)) << terminal.screen_text();
    }
}

}  // namespace
}  // namespace torvelin
