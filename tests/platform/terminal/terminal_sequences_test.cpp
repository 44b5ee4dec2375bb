#include "platform/terminal/terminal_sequences.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/renderer.hpp"

namespace torvelin::platform {
namespace {

// A title in yellow over light grey text, the editor's cursor shown: what one screen of the
// dialogue sends from nothing known, then what leaving it sends.
std::string title_screen_bytes(const TerminalSequences& sequences) {
    Frame frame;
    const std::string title = "Lecture";
    for (std::size_t i = 0; i < title.size(); ++i)
        frame.at(0, static_cast<int>(i)) = Cell{static_cast<std::uint8_t>(title[i]), 0x0E};
    frame.at(2, 0) = Cell{'?', 0x07};
    frame.cursor_row = 2;
    frame.cursor_column = 2;
    frame.cursor_visible = true;
    const Renderer renderer(sequences);
    return renderer.update(nullptr, frame, {25, 80}) + renderer.leave(frame, {25, 80});
}

// Each terminal gets only what its description holds: bright colours as bold where it has eight
// colours, no colours at all where it has none, cursor shapes only with Ss, whose reset (0) then
// gives the user's own shape back.
TEST(TerminalSequences, SendOnlyWhatTheDescriptionHolds) {
    struct Case {
        const char* term;
        std::vector<std::string> sent;
        std::vector<std::string> never;
    };
    const Case cases[] = {
        {"xterm-256color", {"\x1b[93m", "\x1b[3 q", "\x1b[0 q"}, {"\x1b[2 q", "\x1b[1m"}},
        {"tmux-256color", {"\x1b[93m", "\x1b[3 q", "\x1b[0 q"}, {"\x1b[2 q"}},
        {"linux", {"\x1b[1m\x1b[33m", "\x1b[37m"}, {"\x1b[93m", "\x1b[0 q", "\x1b[3 q"}},
        {"screen", {"\x1b[1m\x1b[33m"}, {"\x1b[93m", "\x1b[0 q", "\x1b[3 q"}},
        {"vt100",
         {"\x1b[1mLecture"},
         {"\x1b[?25", "\x1b[0 q", "\x1b[3 q", "\x1b[33m", "\x1b[37m", "\x1b[40m", "\x1b[93m"}},
        {"vt52", {"\x1bY"}, {"\x1b["}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        const TerminalSequences sequences = TerminalSequences::for_terminal(c.term);
        EXPECT_EQ(sequences.cannot_draw, "");
        const std::string bytes = title_screen_bytes(sequences);
        for (const std::string& expected : c.sent)
            EXPECT_NE(bytes.find(expected), std::string::npos) << testing::PrintToString(bytes);
        for (const std::string& unexpected : c.never)
            EXPECT_EQ(bytes.find(unexpected), std::string::npos) << testing::PrintToString(bytes);
    }
}

TEST(TerminalSequences, TerminalsThatCannotShowTheScreenAreNamed) {
    struct Case {
        const char* term;
        const char* reason_starts;
    };
    const Case cases[] = {
        {"dumb", "TERM=dumb: "},
        {"", "TERM is not set"},
        {"no-such-terminal", "TERM=no-such-terminal: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        const std::string reason = TerminalSequences::for_terminal(c.term).cannot_draw;
        EXPECT_EQ(reason.rfind(c.reason_starts, 0), 0u) << reason;
    }
}

}  // namespace
}  // namespace torvelin::platform
