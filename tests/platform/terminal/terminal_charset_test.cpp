/*
 * Checks how the terminal's character set is chosen from locale variables and how code page 437
 * glyphs are converted to it. terminal_charset() reads the variables through a function passed in,
 * so the tests need not touch the real environment. glyphs_in() turns a set's name into a table
 * indexed by the PC byte, and the last test follows such a conversion through to a Renderer's
 * output.
 */
#include "platform/terminal/terminal_charset.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/terminal/renderer.hpp"
#include "platform/terminal/terminal_sequences.hpp"

namespace torvelin::platform {
namespace {

// The first of LC_ALL, LC_CTYPE and LANG that is set decides whether the terminal is UTF-8.
TEST(TerminalCharset, TheFirstLocaleVariableSetSaysUtf8) {
    struct Case {
        std::map<std::string, std::string> variables;
        bool utf8;
    };
    // An LC_ALL that is set but empty counts as unset, so the next variable decides. A variable
    // that names another set ends the search, even if a later one says UTF-8.
    const Case cases[] = {
        {{{"LANG", "fr_FR.UTF-8"}}, true},
        {{{"LANG", "C.utf8"}}, true},
        {{{"LC_ALL", "fr_FR.UTF-8"}, {"LANG", "fr_FR.ISO-8859-1"}}, true},
        {{{"LC_CTYPE", "fr_FR.ISO-8859-1"}, {"LANG", "fr_FR.UTF-8"}}, false},
        {{{"LC_ALL", ""}, {"LC_CTYPE", "en_US.UTF-8"}}, true},
        {{{"LANG", "fr_FR.ISO-8859-1"}}, false},
    };
    for (const Case& c : cases) {
        // Stands in for getenv and returns null for a variable that is not in the map. The
        // pointers stay valid during the call because the map belongs to the case.
        const std::string charset = terminal_charset([&](const char* name) -> const char* {
            const auto found = c.variables.find(name);
            return found == c.variables.end() ? nullptr : found->second.c_str();
        });
        // The result must be spelled exactly "UTF-8", also when the locale says "utf8".
        EXPECT_EQ(charset == "UTF-8", c.utf8) << testing::PrintToString(c.variables) << charset;
    }
}

// Each glyph takes one cell in the terminal's set; those it lacks show as '?'.
TEST(TerminalCharset, GlyphsAreConvertedWithAOneCellFallback) {
    struct Case {
        const char* charset;
        std::uint8_t byte;
        std::string shown;
    };
    // Byte 0x82 is an e with an acute accent: two bytes in UTF-8, one in Latin-1, none in ASCII.
    // The line-drawing byte 0xC4 is lacking in Latin-1 too. With an unknown set, plain ASCII still
    // comes through.
    const Case cases[] = {
        {"UTF-8", 0x82, "\xC3\xA9"},    {"UTF-8", 0xC4, "\xE2\x94\x80"},
        {"ISO-8859-1", 0x82, "\xE9"},   {"ISO-8859-1", 0x85, "\xE0"},
        {"ISO-8859-1", 0xC4, "?"},      {"ISO-8859-1", 'A', "A"},
        {"ANSI_X3.4-1968", 0x82, "?"},  {"ANSI_X3.4-1968", 'z', "z"},
        {"no-such-charset", 0x82, "?"}, {"no-such-charset", ' ', " "},
    };
    for (const Case& c : cases) {
        // The braces turn the byte into a number for the message; streamed as it is, it would
        // print as a raw character.
        EXPECT_EQ(glyphs_in(c.charset)[c.byte], c.shown) << c.charset << " " << int{c.byte};
    }
}

TEST(TerminalCharset, ALatin1TerminalGetsLatin1Bytes) {
    Frame frame;
    const std::string text =
        "donn\x82"
        "es";
    for (std::size_t i = 0; i < text.size(); ++i)
        frame.at(0, static_cast<int>(i)) = Cell{static_cast<std::uint8_t>(text[i]), 0x07};
    const Renderer renderer(TerminalSequences::for_terminal("xterm-256color", false, "ISO-8859-1"));
    const std::string bytes = renderer.update(nullptr, frame, {25, 80});
    // The word has one attribute and lies in one row, so its bytes come out in one piece, with
    // nothing between the letters.
    EXPECT_NE(bytes.find("donn\xE9"
                         "es"),
              std::string::npos);
    // 0xC3 would begin the UTF-8 form of the accented letter.
    EXPECT_EQ(bytes.find('\xC3'), std::string::npos);
}

}  // namespace
}  // namespace torvelin::platform
