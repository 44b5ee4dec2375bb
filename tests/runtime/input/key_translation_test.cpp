/*
 * Checks translate_key against a table of key events written out by hand, with no terminal or
 * keyboard hook involved. One helper builds events for named keys, the other for typed characters,
 * and each row pairs an event with the byte it must give or with the ignored result. Rows do not
 * depend on each other, since the function gets nothing but the event.
 */
#include "runtime/input/key_translation.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/scripted_keys.hpp"

namespace torvelin::runtime {
namespace {

using platform::Key;
using platform::KeyEvent;
using testing_support::byte_key;

constexpr KeyCode ignored{KeyCode::Kind::ignored, 0};

// The flags go by position, Shift first, so key(Key::tab, false, true) is Ctrl+Tab.
KeyEvent key(Key which, bool shift = false, bool ctrl = false, bool alt = false) {
    return {which, 0, shift, ctrl, alt};
}
// The first flag here is Ctrl, unlike in key(). Shift shows only in the byte, so Ctrl+Shift+A is a
// capital A with Ctrl.
KeyEvent character(std::uint8_t value, bool ctrl = false, bool alt = false) {
    return {Key::character, value, false, ctrl, alt};
}

// The modifier rules the terminal tables do not reach: which keys keep their code with Shift,
// which change or fall silent with Ctrl and Alt, and the bytes that cannot be typed.
TEST(KeyTranslation, ModifiersAndUntypableBytes) {
    struct Case {
        const char* name;
        KeyEvent key;
        KeyCode code;
    };
    // Ctrl+A gives the low five bits of its byte (41h to 01h), but 6 (36h) must give 1Eh, not 16h.
    // E0h and F0h are ignored while E1h passes, so the untypable bytes are not one range.
    const std::vector<Case> table = {
        {"character FFh", character(0xFF), byte_key(0xFF)},
        {"character FDh", character(0xFD), ignored},
        {"character E0h", character(0xE0), ignored},
        {"character F0h", character(0xF0), ignored},
        {"character E1h", character(0xE1), byte_key(0xE1)},
        {"Ctrl+Shift+A", character('A', true), byte_key(0x01)},
        {"Ctrl+6", character('6', true), byte_key(0x1E)},
        {"Ctrl+-", character('-', true), byte_key(0x1F)},
        {"Ctrl+1", character('1', true), ignored},
        {"Ctrl+Alt+A", character('a', true, true), ignored},
        {"Alt+e acute", character(0x82, false, true), ignored},
        {"Shift+Enter", key(Key::enter, true), byte_key(0x0D)},
        {"Ctrl+Enter", key(Key::enter, false, true), byte_key(0x0A)},
        {"Alt+Enter", key(Key::enter, false, false, true), ignored},
        {"Ctrl+Tab", key(Key::tab, false, true), ignored},
        {"Alt+Backspace", key(Key::backspace, false, false, true), ignored},
        {"Shift+Esc", key(Key::escape, true), byte_key(0x15)},
        {"Shift+Left", key(Key::left, true), byte_key(0x1D)},
        {"Ctrl+Shift+Right", key(Key::right, true, true), byte_key(0x06)},
        {"Alt+Home", key(Key::home, false, false, true), ignored},
        {"Ctrl+Ins", key(Key::insert, false, true), ignored},
        {"Ctrl+Del", key(Key::del, false, true), ignored},
        {"Alt+PgDn", key(Key::page_down, false, false, true), ignored},
        {"Ctrl+Break", key(Key::break_key, false, true), byte_key(0x03)},
        {"Pause", key(Key::pause), ignored},
        {"Ctrl+PrtSc", key(Key::print_screen, false, true), ignored},
        {"a key without a PC name", key(Key::other), ignored},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(translate_key(c.key), c.code);
    }
}

}  // namespace
}  // namespace torvelin::runtime
