#include "runtime/input/key_translation.hpp"

namespace torvelin::runtime {
namespace {

using platform::Key;
using platform::KeyEvent;

constexpr KeyCode byte_code(std::uint8_t value) {
    return {KeyCode::Kind::byte, value};
}
constexpr KeyCode beep{KeyCode::Kind::beep, 0};
constexpr KeyCode ignored{KeyCode::Kind::ignored, 0};

bool is_letter(std::uint8_t byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

KeyCode character_with_ctrl(std::uint8_t byte) {
    if (is_letter(byte)) return byte_code(byte & 0x1F);
    switch (byte) {
        case '\\':
            return byte_code(0x1C);
        case ']':
            return byte_code(0x1D);
        case '^':
        case '6':
            return byte_code(0x1E);
        case '_':
        case '-':
            return byte_code(0x1F);
        case '[':
            return byte_code(0x15);  // Ctrl+[ is the Esc byte, which the editor takes as 15h
        case '2':
        case '@':
            return beep;  // the zero byte
        default:
            return ignored;
    }
}

KeyCode character_with_alt(std::uint8_t byte) {
    const bool beeps =
        is_letter(byte) || (byte >= '0' && byte <= '9') || byte == '-' || byte == '=';
    return beeps ? beep : ignored;
}

KeyCode character(const KeyEvent& key) {
    if (key.ctrl && key.alt) return ignored;
    if (key.ctrl) return character_with_ctrl(key.byte);
    if (key.alt) return character_with_alt(key.byte);
    // ² is taken by the keyboard service itself; α and ≡ share their bytes with the marks of the
    // enhanced keyboard's extended keys and so cannot be typed.
    if (key.byte == 0xFD || key.byte == 0xE0 || key.byte == 0xF0) return ignored;
    return byte_code(key.byte);
}

// The cursor and editing keys: their code alone, another with Ctrl, nothing with Alt.
KeyCode editing_key(const KeyEvent& key, KeyCode plain, KeyCode with_ctrl) {
    if (key.alt) return ignored;
    return key.ctrl ? with_ctrl : plain;
}

}  // namespace

KeyCode translate_key(const KeyEvent& key) {
    switch (key.key) {
        case Key::character:
            return character(key);
        case Key::enter:
            return editing_key(key, byte_code(0x0D), byte_code(0x0A));
        case Key::tab:
            if (key.ctrl || key.alt) return ignored;
            return key.shift ? beep : byte_code(0x09);
        case Key::backspace:
            return editing_key(key, byte_code(0x08), byte_code(0x7F));
        case Key::escape:
            return editing_key(key, byte_code(0x15), byte_code(0x15));
        case Key::insert:
            return editing_key(key, byte_code(0x12), ignored);
        case Key::del:
            return editing_key(key, byte_code(0x7F), ignored);
        case Key::home:
            return editing_key(key, byte_code(0x0B), byte_code(0x0C));
        case Key::end:
            return editing_key(key, byte_code(0x0E), byte_code(0x05));
        case Key::page_up:
        case Key::page_down:
            // Page Down's code 1Ah beeps; as a byte the editor would take it for Ctrl+Z's
            // character.
            return editing_key(key, beep, beep);
        case Key::up:
            return editing_key(key, byte_code(0x1E), ignored);
        case Key::down:
            return editing_key(key, byte_code(0x1F), ignored);
        case Key::left:
            return editing_key(key, byte_code(0x1D), byte_code(0x02));
        case Key::right:
            return editing_key(key, byte_code(0x1C), byte_code(0x06));
        case Key::function:
            if (key.shift || key.ctrl || key.alt) return beep;
            return {KeyCode::Kind::function_key, key.byte};
        case Key::break_key:
            return byte_code(0x03);
        case Key::pause:
        case Key::print_screen:
        case Key::other:
            return ignored;
    }
    return ignored;
}

}  // namespace torvelin::runtime
