#include "platform/terminal/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/input/key_translation.hpp"

namespace torvelin::platform {
namespace {

using runtime::KeyCode;

constexpr KeyCode byte(std::uint8_t value) {
    return {KeyCode::Kind::byte, value};
}
constexpr KeyCode function(std::uint8_t number) {
    return {KeyCode::Kind::function_key, number};
}
constexpr KeyCode beep{KeyCode::Kind::beep, 0};
constexpr KeyCode ignored{KeyCode::Kind::ignored, 0};

struct Typed {
    const char* key;    // the PC key, as the operator names it
    std::string bytes;  // what the terminal sends for it
    KeyCode code;       // what reaches the line editor
};

// Decodes one key's bytes completely, as the input thread does after the sequence wait.
std::vector<KeyCode> codes_of(KeyDecoder& decoder, const std::string& bytes) {
    std::vector<KeyEvent> keys = decoder.feed(bytes);
    for (const KeyEvent& key : decoder.force()) keys.push_back(key);
    std::vector<KeyCode> codes;
    for (const KeyEvent& key : keys) codes.push_back(runtime::translate_key(key));
    return codes;
}

void expect_codes(const std::string& terminal, const std::vector<Typed>& table) {
    KeyDecoder decoder(terminal);
    for (const Typed& typed : table) {
        SCOPED_TRACE(terminal + ": " + typed.key);
        EXPECT_EQ(codes_of(decoder, typed.bytes), std::vector<KeyCode>{typed.code});
    }
}

// The keys that send the same bytes on every terminal: characters and the C0 controls.
const std::vector<Typed> common_keys = {
    {"a", "a", byte('a')},
    {"Z", "Z", byte('Z')},
    {"blank", " ", byte(' ')},
    {"e acute (UTF-8)", "\xC3\xA9", byte(0x82)},
    {"a grave (UTF-8)", "\xC3\xA0", byte(0x85)},
    {"sign squared", "\xC2\xB2", ignored},
    {"alpha", "\xCE\xB1", ignored},
    {"Ctrl+A", "\x01", byte(0x01)},
    {"Ctrl+B", "\x02", byte(0x02)},
    {"Ctrl+C", "\x03", byte(0x03)},
    {"Ctrl+D", "\x04", byte(0x04)},
    {"Ctrl+E", "\x05", byte(0x05)},
    {"Ctrl+F", "\x06", byte(0x06)},
    {"Ctrl+G", "\x07", byte(0x07)},
    {"Ctrl+H", "\x08", byte(0x08)},
    {"Tab", "\x09", byte(0x09)},
    {"Ctrl+J", "\x0A", byte(0x0A)},
    {"Ctrl+K", "\x0B", byte(0x0B)},
    {"Ctrl+L", "\x0C", byte(0x0C)},
    {"Enter", "\x0D", byte(0x0D)},
    {"Ctrl+N", "\x0E", byte(0x0E)},
    {"Ctrl+O", "\x0F", byte(0x0F)},
    {"Ctrl+P", "\x10", byte(0x10)},
    {"Ctrl+Q", "\x11", byte(0x11)},
    {"Ctrl+R", "\x12", byte(0x12)},
    {"Ctrl+S", "\x13", byte(0x13)},
    {"Ctrl+T", "\x14", byte(0x14)},
    {"Ctrl+U", "\x15", byte(0x15)},
    {"Ctrl+V", "\x16", byte(0x16)},
    {"Ctrl+W", "\x17", byte(0x17)},
    {"Ctrl+X", "\x18", byte(0x18)},
    {"Ctrl+Y", "\x19", byte(0x19)},
    {"Ctrl+Z", "\x1A", byte(0x1A)},
    {"Esc", "\x1B", byte(0x15)},
    {"Ctrl+\\", "\x1C", byte(0x1C)},
    {"Ctrl+]", "\x1D", byte(0x1D)},
    {"Ctrl+^", "\x1E", byte(0x1E)},
    {"Ctrl+_", "\x1F", byte(0x1F)},
    {"Ctrl+2", std::string(1, '\0'), beep},
    {"Backspace", "\x7F", byte(0x08)},
    {"Alt+A",
     "\x1B"
     "a",
     beep},
    {"Alt+Z",
     "\x1B"
     "z",
     beep},
    {"Alt+1",
     "\x1B"
     "1",
     beep},
    {"Alt+0",
     "\x1B"
     "0",
     beep},
    {"Alt+-", "\x1B-", beep},
    {"Alt+=", "\x1B=", beep},
    {"Alt+Esc", "\x1B\x1B", ignored},
    {"Alt+;", "\x1B;", ignored},
    {"Alt+]", "\x1B]", ignored},
    {"Alt+e acute", "\x1B\xC3\xA9", ignored},
    {"Alt+Ctrl+A", "\x1B\x01", ignored},
    {"Alt+Up as an Esc prefix", "\x1B\x1B[A", ignored},
};

TEST(KeyDecoder, XtermSequencesReachTheEditorAsTheirCodes) {
    std::vector<Typed> table = common_keys;
    table.insert(table.end(), {
                                  {"Up", "\x1B[A", byte(0x1E)},
                                  {"Down", "\x1B[B", byte(0x1F)},
                                  {"Right", "\x1B[C", byte(0x1C)},
                                  {"Left", "\x1B[D", byte(0x1D)},
                                  {"Left, keypad transmit", "\x1BOD", byte(0x1D)},
                                  {"Home", "\x1B[H", byte(0x0B)},
                                  {"Home, keypad transmit", "\x1BOH", byte(0x0B)},
                                  {"End", "\x1B[F", byte(0x0E)},
                                  {"End, keypad transmit", "\x1BOF", byte(0x0E)},
                                  {"Ins", "\x1B[2~", byte(0x12)},
                                  {"Del", "\x1B[3~", byte(0x7F)},
                                  {"PgUp", "\x1B[5~", beep},
                                  {"PgDn", "\x1B[6~", beep},
                                  {"Ctrl+Left", "\x1B[1;5D", byte(0x02)},
                                  {"Ctrl+Right", "\x1B[1;5C", byte(0x06)},
                                  {"Ctrl+End", "\x1B[1;5F", byte(0x05)},
                                  {"Ctrl+Home", "\x1B[1;5H", byte(0x0C)},
                                  {"Ctrl+PgDn", "\x1B[6;5~", beep},
                                  {"Ctrl+PgUp", "\x1B[5;5~", beep},
                                  {"Ctrl+Up", "\x1B[1;5A", ignored},
                                  {"Ctrl+Down", "\x1B[1;5B", ignored},
                                  {"Shift+Tab", "\x1B[Z", beep},
                                  {"Ctrl+Enter (reported)", "\x1B[13;5u", byte(0x0A)},
                                  {"Ctrl+Backspace (reported)", "\x1B[127;5u", byte(0x7F)},
                                  {"keypad Enter", "\x1BOM", byte(0x0D)},
                                  {"F1", "\x1BOP", function(1)},
                                  {"F4", "\x1BOS", function(4)},
                                  {"F5", "\x1B[15~", function(5)},
                                  {"F10", "\x1B[21~", function(10)},
                                  {"F12", "\x1B[24~", function(12)},
                                  {"Shift+F1", "\x1B[1;2P", beep},
                                  {"Ctrl+F5", "\x1B[15;5~", beep},
                                  {"Alt+F12", "\x1B[24;3~", beep},
                                  {"Ctrl+Alt+F1", "\x1B[1;7P", beep},
                                  {"keypad 5 without Num Lock", "\x1B[E", ignored},
                              });
    expect_codes("xterm", table);
}

TEST(KeyDecoder, LinuxConsoleSequencesReachTheEditorAsTheirCodes) {
    std::vector<Typed> table = common_keys;
    table.insert(table.end(), {
                                  {"Up", "\x1B[A", byte(0x1E)},
                                  {"Left", "\x1B[D", byte(0x1D)},
                                  {"Home", "\x1B[1~", byte(0x0B)},
                                  {"End", "\x1B[4~", byte(0x0E)},
                                  {"Ins", "\x1B[2~", byte(0x12)},
                                  {"Del", "\x1B[3~", byte(0x7F)},
                                  {"PgUp", "\x1B[5~", beep},
                                  {"PgDn", "\x1B[6~", beep},
                                  {"F1", "\x1B[[A", function(1)},
                                  {"F5", "\x1B[[E", function(5)},
                                  {"F6", "\x1B[17~", function(6)},
                                  {"F12", "\x1B[24~", function(12)},
                                  {"Shift+F3", "\x1B[25~", beep},
                              });
    expect_codes("linux", table);
}

// rxvt marks Ctrl and Shift with its own finals, which its description does not list: Ctrl+Left
// must not arrive as Alt+O and a typed "d".
TEST(KeyDecoder, RxvtModifiedKeysReachTheEditorAsTheirCodes) {
    expect_codes("rxvt-unicode", {
                                     {"Home", "\x1B[7~", byte(0x0B)},
                                     {"End", "\x1B[8~", byte(0x0E)},
                                     {"Ctrl+Left", "\x1BOd", byte(0x02)},
                                     {"Ctrl+Right", "\x1BOc", byte(0x06)},
                                     {"Ctrl+Up", "\x1BOa", ignored},
                                     {"Ctrl+End", "\x1B[8^", byte(0x05)},
                                     {"Ctrl+Home", "\x1B[7^", byte(0x0C)},
                                     {"Ctrl+PgDn", "\x1B[6^", beep},
                                     {"Ctrl+Del", "\x1B[3^", ignored},
                                     {"Shift+Left", "\x1B[d", byte(0x1D)},
                                     {"Shift+Home", "\x1B[7$", byte(0x0B)},
                                     {"Ctrl+F1", "\x1B[11^", beep},
                                     {"Ctrl+F12", "\x1B[24^", beep},
                                     {"Alt+Ctrl+Left", "\x1B\x1BOd", ignored},
                                 });
}

// The table is the terminal's own description first: what one terminal sends for a key, another
// may send for something else. A terminal with no description still has xterm's scheme.
TEST(KeyDecoder, TheTerminalsDescriptionNamesItsOwnKeys) {
    expect_codes("sun", {
                            {"F1", "\x1B[224z", function(1)},
                            {"Ins", "\x1B[247z", byte(0x12)},
                            {"Ctrl+Left, xterm's way", "\x1B[1;5D", byte(0x02)},
                        });
    expect_codes("vt52", {
                             {"Up",
                              "\x1B"
                              "A",
                              byte(0x1E)},
                             {"F1", "\x1BP", function(1)},
                             {"Alt+B",
                              "\x1B"
                              "b",
                              beep},
                         });
    expect_codes("no-such-terminal", {
                                         {"Left", "\x1B[D", byte(0x1D)},
                                         {"Ctrl+Left", "\x1B[1;5D", byte(0x02)},
                                         {"Ctrl+Alt+Right", "\x1B[1;7C", ignored},
                                         {"Meta+Left", "\x1B[1;9D", ignored},
                                         {"F1", "\x1BOP", function(1)},
                                         {"Shift+F5", "\x1B[15;2~", beep},
                                         {"Ins", "\x1B[2~", byte(0x12)},
                                         {"Alt+Shift+P, the pause key", "\x1BP", ignored},
                                     });
}

// Keys reported by their character's code, and replies of the terminal that look like keys.
TEST(KeyDecoder, ReportedKeysAndTerminalReplies) {
    expect_codes("xterm", {
                              {"Ctrl+Enter, modifyOtherKeys", "\x1B[27;5;13~", byte(0x0A)},
                              {"Ctrl+Tab, modifyOtherKeys", "\x1B[27;5;9~", ignored},
                              {"Alt+e acute, reported", "\x1B[233;3u", ignored},
                              {"e acute, reported", "\x1B[233u", byte(0x82)},
                              {"Shift+F3", "\x1B[1;2R", beep},
                          });
    KeyDecoder decoder("xterm");
    EXPECT_EQ(codes_of(decoder,
                       "\x1B[12;40R"
                       "x"),
              std::vector<KeyCode>{byte('x')});
}

// However the reads cut what the terminal sends, the keys are the same: a stream of every key of
// the tables, and a few that are no keys, decoded whole and a byte at a time.
TEST(KeyDecoder, KeysAreTheSameHoweverTheReadsCutTheBytes) {
    std::string stream;
    for (const Typed& typed : common_keys) stream += typed.bytes;
    stream += "\x1B[1;5D\x1B[24~\x1BOP\x1B[[A\x1B[8^\x1BOd\x1B[?1;2$y\x1B[27;5;13~\x1B[13;5u";
    stream += "\xC3\x1B[A\xF0\x9B.A\x1B\x1B\x1B[D\x1B\xC3\xA9\x1B\x80";
    for (const std::string terminal : {"xterm", "linux", "rxvt-unicode", "vt52"}) {
        SCOPED_TRACE(terminal);
        KeyDecoder whole(terminal);
        std::vector<KeyEvent> expected = whole.feed(stream);
        for (const KeyEvent& key : whole.force()) expected.push_back(key);
        ASSERT_GT(expected.size(), common_keys.size() / 2);

        KeyDecoder split(terminal);
        std::vector<KeyEvent> keys;
        for (const char byte : stream) {
            for (const KeyEvent& key : split.feed(std::string(1, byte))) keys.push_back(key);
        }
        for (const KeyEvent& key : split.force()) keys.push_back(key);
        EXPECT_EQ(keys, expected);
    }
}

TEST(KeyDecoder, TerminalKeysStandForThePcKeysNoTerminalSends) {
    KeyDecoder decoder("xterm");
    const std::vector<std::pair<std::string, KeyEvent>> table = {
        {"\x03", {Key::break_key, 0, false, true, false}},
        {"\x1Bp", {Key::pause}},
        {"\x1BP", {Key::pause}},  // with Shift: Esc P also begins a device string
        {"\x1Bi", {Key::print_screen, 0, false, true, false}},
        // Ctrl+Alt+C is not the break key: it reaches the editor as a key it ignores.
        {"\x1B\x03", {Key::character, 'c', false, true, true}},
    };
    for (const auto& [bytes, expected] : table) {
        auto keys = decoder.feed(bytes);
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(keys[0], expected);
    }
}

TEST(KeyDecoder, LoneEscWaitsForTheRestOfASequence) {
    KeyDecoder decoder("xterm");
    EXPECT_TRUE(decoder.feed("\x1B").empty());
    EXPECT_TRUE(decoder.holds_partial_sequence());
    EXPECT_GT(decoder.sequence_wait().count(), 0);

    // The rest arrives in a later read: one key, not Esc followed by letters.
    auto keys = decoder.feed("[1;5");
    EXPECT_TRUE(keys.empty());
    keys = decoder.feed("D");
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0], (KeyEvent{Key::left, 0, false, true, false}));
    EXPECT_FALSE(decoder.holds_partial_sequence());

    // Nothing more comes: the held Esc is the Esc key.
    EXPECT_TRUE(decoder.feed("\x1B").empty());
    keys = decoder.force();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].key, Key::escape);
    EXPECT_FALSE(decoder.holds_partial_sequence());
}

// The first bytes of a character are not an escape sequence: no wait runs out on them, and the
// character is one key however late its last byte comes.
TEST(KeyDecoder, ACharacterSplitAcrossReadsWaitsForItsLastByte) {
    struct Case {
        std::string first;
        std::string last;
        KeyEvent key;
    };
    const Case cases[] = {
        {"\xC3", "\xA9", {Key::character, 0x82}},                          // é
        {"\xE2\x94", "\x80", {Key::character, 0xC4}},                      // a box line
        {"\x1B\xC3", "\xA9", {Key::character, 0x82, false, false, true}},  // Alt+é
    };
    KeyDecoder decoder("xterm");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_TRUE(decoder.feed(c.first).empty());
        EXPECT_FALSE(decoder.holds_partial_sequence());
        const std::vector<KeyEvent> keys = decoder.feed(c.last);
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(keys[0], c.key);
    }
}

TEST(KeyDecoder, APasteLongerThanTheDecoderBufferLosesNothing) {
    KeyDecoder decoder("xterm");
    std::string paste;
    for (int i = 0; i < 3000; ++i) paste += static_cast<char>('a' + i % 26);
    paste += "\xC3\xA9";  // a multi-byte character at the very end
    auto keys = decoder.feed(paste);
    ASSERT_EQ(keys.size(), paste.size() - 1);
    for (int i = 0; i < 3000; ++i) EXPECT_EQ(keys[static_cast<std::size_t>(i)].byte, 'a' + i % 26);
    EXPECT_EQ(keys.back().byte, 0x82);
}

// A terminal under a Latin-1 locale types é as the one byte E9h; Alt and a character still come
// as Esc before it. A byte that is no character of the set, and one whose character code page 437
// lacks, yield no key.
TEST(KeyDecoder, ALatin1TerminalTypesItsCharactersInOneByte) {
    KeyDecoder decoder("xterm", "ISO-8859-1");
    const std::vector<KeyEvent> keys = decoder.feed(
        "\xE9"
        "a\xE0\x1B\xE7\xA4");
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0], (KeyEvent{Key::character, 0x82}));
    EXPECT_EQ(keys[1], (KeyEvent{Key::character, 'a'}));
    EXPECT_EQ(keys[2], (KeyEvent{Key::character, 0x85}));
    EXPECT_EQ(keys[3], (KeyEvent{Key::character, 0x87, false, false, true}));
    EXPECT_TRUE(KeyDecoder("xterm").feed("\xE9").empty()) << "in UTF-8 a lone E9h is no character";
}

TEST(KeyDecoder, CharactersOutsideTheCodePageAndTerminalRepliesYieldNoKey) {
    KeyDecoder decoder("xterm");
    EXPECT_TRUE(decoder.feed("\xE2\x82\xAC").empty());      // the euro sign
    EXPECT_TRUE(decoder.feed("\xF0\x9F\x98\x80").empty());  // beyond the basic plane
    EXPECT_TRUE(decoder.feed("\x1B[?1;2$y").empty());       // a mode report
    auto keys = decoder.feed("x");
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].byte, 'x');
}

// Sequences that are no keys, some of which the decoding library cannot take safely: each yields
// nothing, and the key after it arrives as typed.
TEST(KeyDecoder, SequencesThatAreNoKeysAreDroppedWhole) {
    KeyDecoder decoder("xterm");
    const std::vector<std::pair<const char*, std::string>> table = {
        {"intermediate byte before the final", "\x1B[!A"},
        {"intermediate byte before the parameters", "\x1B[-1;5D"},
        {"private marker", "\x1B[?S"},
        {"mouse report", "\x1B[<0;3;4M"},
        {"8-bit control sequence introducer", "\x9B"},
        {"8-bit single shift", "\x8F"},
        {"stray continuation byte", "\xBF"},
        {"overlong control sequence", "\x1B[" + std::string(200, '1') + "A"},
        {"numbered key with an overlong number, again and again",
         "\x1B[" + std::string(23, '5') + "u\x1B[" + std::string(23, '5') + "u\x1B[" +
             std::string(23, '5') + "u"},
        {"overlong form of a slash", "\xC0\xAF\xE0\x80\xAF"},
        {"surrogate half", "\xED\xA0\x80"},
    };
    for (const auto& [name, bytes] : table) {
        SCOPED_TRACE(name);
        EXPECT_EQ(codes_of(decoder, bytes + "x"), std::vector<KeyCode>{byte('x')});
    }
}

// A character of several bytes cut short is dropped; what cut it short arrives as typed. Over and
// over, this once made the decoding library read outside its buffer.
TEST(KeyDecoder, ABrokenCharacterIsDroppedAndWhatBrokeItArrives) {
    KeyDecoder decoder("xterm");
    const std::string broken("\xF0\x9B.A", 4);
    EXPECT_EQ(codes_of(decoder, broken + broken + broken + "\xC3\xA9"),
              (std::vector<KeyCode>{byte('.'), byte('A'), byte('.'), byte('A'), byte('.'),
                                    byte('A'), byte(0x82)}));
    EXPECT_EQ(codes_of(decoder, "\xC3\x1B[A"), std::vector<KeyCode>{byte(0x1E)});
}

TEST(KeyDecoder, ALongRunOfEscIsThatManyEscKeys) {
    KeyDecoder decoder("xterm");
    const std::vector<KeyCode> codes = codes_of(decoder, std::string(300, '\x1B') + "x");
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), beep);  // the last Esc and the letter are Alt+X
    EXPECT_GE(codes.size(), 150u);
    for (std::size_t i = 0; i + 1 < codes.size(); ++i) {
        ASSERT_TRUE(codes[i] == byte(0x15) || codes[i] == ignored) << i;  // Esc or Alt+Esc
    }
}

}  // namespace
}  // namespace torvelin::platform
