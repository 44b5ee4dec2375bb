#include "encoding/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace torvelin::encoding::utf8 {
namespace {

// The code points at the edges of each encoded length, and their bytes.
TEST(Utf8, EncodesEachLengthUpToItsEdges) {
    const std::vector<std::pair<char32_t, std::string>> table = {
        {U'\0', std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x2591, "\xE2\x96\x91"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& [code_point, bytes] : table) {
        SCOPED_TRACE(static_cast<std::uint32_t>(code_point));
        std::string out = "<";
        append(out, code_point);
        EXPECT_EQ(out, "<" + bytes);
        EXPECT_EQ(encoded_length(code_point), bytes.size());
        EXPECT_EQ(decode(bytes), std::u32string(1, code_point));
    }
}

// What is no character is dropped whole; a character cut short is dropped and the byte that cut
// it begins anew.
TEST(Utf8, DropsWhatIsNoCharacterAndKeepsWhatFollows) {
    const std::vector<std::pair<const char*, std::string>> table = {
        {"stray continuation byte", "\x80"},
        {"overlong slash, two bytes", "\xC0\xAF"},
        {"overlong slash, three bytes", "\xE0\x80\xAF"},
        {"overlong, four bytes", "\xF0\x8F\xBF\xBF"},
        {"surrogate half", "\xED\xA0\x80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80"},
        {"lead byte F5h", "\xF5\x80\x80\x80"},
        {"cut short", "\xE2\x96"},
        {"cut short by another lead", "\xC3\xE2\x96"},
    };
    for (const auto& [name, bytes] : table) {
        SCOPED_TRACE(name);
        EXPECT_EQ(decode("a" + bytes + "\xC3\xA9z"), U"a\u00E9z");
    }
}

TEST(Utf8, ACharacterSplitBetweenPushesIsOneCharacter) {
    Decoder decoder;
    EXPECT_EQ(decoder.push(0xF0), Decoder::Step::more);
    EXPECT_TRUE(decoder.pending());
    EXPECT_EQ(decoder.push(0x9F), Decoder::Step::more);
    EXPECT_EQ(decoder.push(0x98), Decoder::Step::more);
    EXPECT_EQ(decoder.push(0x80), Decoder::Step::character);
    EXPECT_EQ(decoder.character(), U'\U0001F600');
    EXPECT_FALSE(decoder.pending());

    EXPECT_EQ(decoder.push(0xC3), Decoder::Step::more);
    decoder.reset();
    EXPECT_FALSE(decoder.pending());
    EXPECT_EQ(decoder.push(0xA9), Decoder::Step::dropped);  // the lead was forgotten
}

// The length of the character a text begins with: what the decoder's JSON keeps whole, and
// replaces byte by byte when it is 0.
TEST(Utf8, TellsTheLengthOfTheCharacterATextBeginsWith) {
    const std::vector<std::pair<std::string, std::size_t>> table = {
        {"A", 1},
        {"\xC3\xA9x", 2},
        {"\xE2\x96\x91", 3},
        {"\xF4\x8F\xBF\xBF", 4},
        {"\xC3", 0},  // cut short by the end
        {"\xE2\x96"
         "A",
         0},                      // cut short by a byte that cannot continue it
        {"\xC0\x80", 0},          // overlong
        {"\xE0\x9F\xBF", 0},      // overlong
        {"\xED\xA0\x80", 0},      // a surrogate half
        {"\xF4\x90\x80\x80", 0},  // past U+10FFFF
        {"\x80", 0},              // a stray continuation byte
        {"", 0},
    };
    for (const auto& [text, length] : table) EXPECT_EQ(character_length(text), length) << text;
}

}  // namespace
}  // namespace torvelin::encoding::utf8
