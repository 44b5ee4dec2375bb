// What a hostile name becomes on a terminal: nothing in it may act on the terminal, and two
// different names never look the same.
#include "encoding/visible_text.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace torvelin::encoding {
namespace {

struct VisibleCase {
    std::string text;
    std::string shown;
};

const VisibleCase visible_cases[] = {
    {"USED.CAR", "USED.CAR"},
    {"carte-\xc3\xa9t\xc3\xa9.car", "carte-\xc3\xa9t\xc3\xa9.car"},
    {"four \xf0\x9f\x83\x8f", "four \xf0\x9f\x83\x8f"},
    {"back\\slash", "back\\\\slash"},
    {"\x1b[2J\x1b[H", "\\x1b[2J\\x1b[H"},
    {"\x1b]0;title\x07name", "\\x1b]0;title\\aname"},
    {"ok\b\b", "ok\\b\\b"},
    {"bad\rok ", "bad\\rok "},
    {"line\nforged", "line\\nforged"},
    {"tab\tvt\vff\f", "tab\\tvt\\vff\\f"},
    {std::string("nul\0end", 7), "nul\\x00end"},
    {"del\x7f", "del\\x7f"},
    {"csi\x9b"
     "31m",
     "csi\\x9b31m"},
    {"c1 \xc2\x9b"
     "31m \xc2\x85",
     "c1 \\u009b31m \\u0085"},
    {"latin1-\xe9t\xe9", "latin1-\\xe9t\\xe9"},
    {"cut \xe2\x82", "cut \\xe2\\x82"},
    {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
    {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
    {"above \xf4\x90\x80\x80", "above \\xf4\\x90\\x80\\x80"},
    {"rlo \xe2\x80\xae"
     "rac.exe",
     "rlo \\u202erac.exe"},
    {"isolate \xe2\x81\xa6"
     "x\xe2\x81\xa9",
     "isolate \\u2066x\\u2069"},
    {"separator \xe2\x80\xa8", "separator \\u2028"},
};

TEST(VisibleText, ControlBytesAndBadUtf8AreShownAsEscapes) {
    for (const VisibleCase& c : visible_cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(made_visible(c.text), c.shown);
    }
}

// In a locale of one byte a character, the bytes A0h-FFh are its characters and 80h-9Fh its C1
// controls, whatever UTF-8 would make of them.
TEST(VisibleText, SingleByteTerminalsKeepTheirCharactersAndNotTheirControls) {
    const VisibleCase cases[] = {
        {"carte-\xe9t\xe9.car", "carte-\xe9t\xe9.car"},
        {"utf8 \xc3\x9b"
         "2J \xc3\xa9",
         "utf8 \xc3\\x9b2J \xc3\xa9"},
        {"csi\x9b"
         "31m \x85",
         "csi\\x9b31m \\x85"},
        {"\x1b]0;x\x07\\", "\\x1b]0;x\\a\\\\"},
    };
    for (const VisibleCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(made_visible(c.text, TerminalBytes::single_byte), c.shown);
    }
    struct Codeset {
        const char* name;
        TerminalBytes bytes;
    } const codesets[] = {
        {"UTF-8", TerminalBytes::utf8},
        {"utf8", TerminalBytes::utf8},
        {"ANSI_X3.4-1968", TerminalBytes::utf8},
        {"", TerminalBytes::utf8},
        {"ISO-8859-1", TerminalBytes::single_byte},
        {"ISO-8859-15", TerminalBytes::single_byte},
        {"KOI8-R", TerminalBytes::single_byte},
    };
    for (const Codeset& codeset : codesets)
        EXPECT_EQ(terminal_bytes_of(codeset.name), codeset.bytes) << codeset.name;
}

// Every byte alone, and after a backslash: what is shown holds printable ASCII and valid UTF-8
// only, and no two of them look alike.
TEST(VisibleText, EveryByteIsShownPrintablyAndDistinctly) {
    std::set<std::string> seen;
    for (int byte = 0; byte < 256; ++byte) {
        for (const std::string& text : {std::string(1, static_cast<char>(byte)),
                                        "\\" + std::string(1, static_cast<char>(byte))}) {
            const std::string shown = made_visible(text);
            SCOPED_TRACE(shown);
            EXPECT_TRUE(seen.insert(shown).second);
            for (const char c : shown) {
                const auto u = static_cast<unsigned char>(c);
                EXPECT_TRUE(u >= 0x20 && u < 0x7F) << static_cast<int>(u);
            }
        }
    }
}

}  // namespace
}  // namespace torvelin::encoding
