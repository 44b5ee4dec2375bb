#include "platform/terminal/key_sequences.hpp"

#include <curses.h>
#include <term.h>
#include <unistd.h>
// The description's capabilities are also macros, two of which are names of keys here.
#undef tab
#undef print_screen

#include <array>
#include <string>
#include <vector>

#include "platform/terminal/cp437.hpp"

namespace torvelin::platform {
namespace {

constexpr int function_keys = 12;
// No key's number has more digits: a longer parameter is no key.
constexpr std::size_t longest_parameter = 7;
// xterm's modifier parameters: 2 (Shift) to 16 (Meta+Ctrl+Alt+Shift).
constexpr int first_modifier_parameter = 2;
constexpr int last_modifier_parameter = 16;

KeyEvent modified(Key key, unsigned modifiers, std::uint8_t byte = 0) {
    return KeyEvent{key, byte, (modifiers & shift_modifier) != 0, (modifiers & ctrl_modifier) != 0,
                    (modifiers & alt_modifier) != 0};
}

// The parameter is one more than the modifier bits; Meta (8) counts as Alt.
unsigned modifiers_of(int parameter) {
    if (parameter < first_modifier_parameter) return 0;
    const auto bits = static_cast<unsigned>(parameter - 1);
    return (bits & (shift_modifier | alt_modifier | ctrl_modifier)) |
           ((bits & 8u) != 0 ? alt_modifier : 0);
}

KeyEvent with_more_modifiers(KeyEvent key, unsigned modifiers) {
    key.shift = key.shift || (modifiers & shift_modifier) != 0;
    key.ctrl = key.ctrl || (modifiers & ctrl_modifier) != 0;
    key.alt = key.alt || (modifiers & alt_modifier) != 0;
    return key;
}

// Function keys past F12 are the modified F1 to F12 that terminal descriptions list in groups of
// twelve: Shift, Ctrl, Ctrl+Shift, Alt, Alt+Shift.
KeyEvent function_key(int number) {
    static constexpr unsigned group_modifiers[] = {
        0,
        shift_modifier,
        ctrl_modifier,
        ctrl_modifier | shift_modifier,
        alt_modifier,
        alt_modifier | shift_modifier,
    };
    const int group = (number - 1) / function_keys;
    if (number < 1 || group >= static_cast<int>(std::size(group_modifiers))) {
        return KeyEvent{Key::other};
    }
    return modified(Key::function, group_modifiers[group],
                    static_cast<std::uint8_t>((number - 1) % function_keys + 1));
}

// The keys of Esc [ n ~: the editing keys, and F1 to F20 with the gaps of their numbering.
struct NumberedKey {
    int number;
    KeyEvent key;
};

const std::vector<NumberedKey>& numbered_keys() {
    static const std::vector<NumberedKey> keys = [] {
        std::vector<NumberedKey> table = {
            {1, {Key::home}},                                             // Find
            {2, {Key::insert}},  {3, {Key::del}},       {4, {Key::end}},  // Select
            {5, {Key::page_up}}, {6, {Key::page_down}}, {7, {Key::home}}, {8, {Key::end}},
        };
        static constexpr std::array<int, 20> function_numbers = {
            11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
        for (std::size_t i = 0; i < function_numbers.size(); ++i) {
            table.push_back({function_numbers[i], function_key(static_cast<int>(i) + 1)});
        }
        return table;
    }();
    return keys;
}

// The keys of Esc [ 1 ; m and a letter, and of Esc O and the same letter.
struct LetteredKey {
    char final;
    KeyEvent key;
};

constexpr LetteredKey lettered_keys[] = {
    {'A', {Key::up}},          {'B', {Key::down}},        {'C', {Key::right}},
    {'D', {Key::left}},        {'H', {Key::home}},        {'F', {Key::end}},
    {'P', {Key::function, 1}}, {'Q', {Key::function, 2}}, {'R', {Key::function, 3}},
    {'S', {Key::function, 4}},
};

// The capabilities that name keys, and the PC keys they stand for.
struct DescribedKey {
    const char* capability;
    KeyEvent key;
};

constexpr DescribedKey described_keys[] = {
    {"kcuu1", {Key::up}},
    {"kcud1", {Key::down}},
    {"kcuf1", {Key::right}},
    {"kcub1", {Key::left}},
    {"khome", {Key::home}},
    {"kfnd", {Key::home}},
    {"kend", {Key::end}},
    {"kslt", {Key::end}},
    {"kich1", {Key::insert}},
    {"kdch1", {Key::del}},
    {"kpp", {Key::page_up}},
    {"knp", {Key::page_down}},
    {"kent", {Key::enter}},
    {"kcbt", {Key::tab, 0, true}},
    {"kprt", {Key::print_screen}},
    {"kri", {Key::up, 0, true}},
    {"kind", {Key::down, 0, true}},
    {"kRIT", {Key::right, 0, true}},
    {"kLFT", {Key::left, 0, true}},
    {"kHOM", {Key::home, 0, true}},
    {"kFND", {Key::home, 0, true}},
    {"kEND", {Key::end, 0, true}},
    {"kSLT", {Key::end, 0, true}},
    {"kIC", {Key::insert, 0, true}},
    {"kDC", {Key::del, 0, true}},
    {"kPRV", {Key::page_up, 0, true}},
    {"kNXT", {Key::page_down, 0, true}},
};

// The function keys a description may list: F1 to F12 in five groups of modifiers and more.
constexpr int described_function_keys = 63;

std::string capability(const char* name) {
    const char* value = tigetstr(name);
    // The library answers (char*)-1 for a name that is no string capability.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
    return value;
}

// The parameters of a control sequence: numbers separated by semicolons, each maybe followed by
// sub-parameters after a colon, which no key here needs. An empty parameter is -1. Anything but
// digits (a private marker, an intermediate byte) makes the sequence no key.
std::optional<std::vector<int>> parameters_of(std::string_view text) {
    std::vector<int> numbers;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(text.find(';', start), text.size());
        std::string_view field = text.substr(start, end - start);
        field = field.substr(0, std::min(field.find(':'), field.size()));
        if (field.size() > longest_parameter) return std::nullopt;
        int value = field.empty() ? -1 : 0;
        for (const char digit : field) {
            if (digit < '0' || digit > '9') return std::nullopt;
            value = value * 10 + (digit - '0');
        }
        numbers.push_back(value);
        if (end == text.size()) return numbers;
        start = end + 1;
    }
}

// A key reported by its character's code (Esc [ 13 ; 5 u, or xterm's Esc [ 27 ; 5 ; 13 ~): the
// control characters are their keys (Enter, Tab, Backspace, Esc), any other its character.
std::optional<KeyEvent> reported_character(int code, unsigned modifiers) {
    if (code < 0 || code > 0x10FFFF) return std::nullopt;
    if (code < 0x80) return byte_key(static_cast<std::uint8_t>(code), modifiers, false);
    return character_key(static_cast<char32_t>(code), modifiers);
}

// A complete control sequence (Esc [ ...) that the table does not list.
std::optional<KeyEvent> unlisted_control_sequence(std::string_view body) {
    const char final = body.back();
    const auto parameters = parameters_of(body.substr(0, body.size() - 1));
    if (!parameters) return std::nullopt;
    const int first = (*parameters)[0];
    const unsigned modifiers = parameters->size() >= 2 ? modifiers_of((*parameters)[1]) : 0;
    switch (final) {
        case 'u':
            if (first < 0) return std::nullopt;
            return reported_character(first, modifiers);
        case '~':
            if (first < 0) return std::nullopt;
            if (first == 27 && parameters->size() >= 3) {
                return reported_character((*parameters)[2], modifiers);
            }
            break;
        case 'R':
            // Row and column: the report of the cursor position (xterm's Shift+F3 is listed).
            if (parameters->size() >= 2) return std::nullopt;
            break;
        default:
            break;
    }
    return modified(Key::other, modifiers);
}

}  // namespace

std::optional<KeyEvent> character_key(char32_t code_point, unsigned modifiers) {
    const bool ctrl = (modifiers & ctrl_modifier) != 0;
    const bool alt = (modifiers & alt_modifier) != 0;
    // The zero byte comes as Ctrl+Space; the PC key that types it is Ctrl+2.
    if (code_point == ' ' && ctrl) return modified(Key::character, modifiers, '2');
    if (ctrl && !alt && (code_point == 'c' || code_point == 'C')) {
        return modified(Key::break_key, modifiers);
    }
    if (alt && !ctrl && (code_point == 'p' || code_point == 'P')) return KeyEvent{Key::pause};
    if (alt && !ctrl && (code_point == 'i' || code_point == 'I')) {
        return KeyEvent{Key::print_screen, 0, false, true, false};
    }
    const auto byte = unicode_to_cp437(code_point);
    if (!byte) return std::nullopt;
    return modified(Key::character, modifiers, *byte);
}

std::optional<KeyEvent> byte_key(std::uint8_t byte, unsigned modifiers, bool backspace_is_08h) {
    switch (byte) {
        case 0x00:
            return character_key(' ', modifiers | ctrl_modifier);
        case 0x08:
            if (!backspace_is_08h) break;
            return modified(Key::backspace, modifiers);
        case 0x09:
            return modified(Key::tab, modifiers);
        case 0x0D:
            return modified(Key::enter, modifiers);
        case 0x1B:
            return modified(Key::escape, modifiers);
        case 0x7F:
            return modified(Key::backspace, modifiers);
        default:
            break;
    }
    // Ctrl and a letter, or one of \ ] ^ _ for 1Ch to 1Fh.
    if (byte < 0x20) {
        const auto base = static_cast<char32_t>(byte < 0x1B ? 'a' - 1 + byte : '@' + byte);
        return character_key(base, modifiers | ctrl_modifier);
    }
    return character_key(byte, modifiers);
}

KeySequences KeySequences::for_terminal(const std::string& terminal_type) {
    KeySequences sequences;
    int status = 0;
    if (!terminal_type.empty() && setupterm(terminal_type.c_str(), STDIN_FILENO, &status) == OK) {
        // Sequences of one byte are control keys, which byte_key() knows.
        const auto add = [&](const std::string& bytes, KeyEvent key) {
            if (bytes.size() > 1 && bytes[0] == '\x1B') sequences.table_.emplace(bytes, key);
        };
        for (const DescribedKey& entry : described_keys)
            add(capability(entry.capability), entry.key);
        for (int number = 1; number <= described_function_keys; ++number) {
            add(capability(("kf" + std::to_string(number)).c_str()), function_key(number));
        }
        sequences.backspace_is_08h_ = capability("kbs") == "\b";
        del_curterm(cur_term);
    }
    sequences.add_shared_sequences();
    return sequences;
}

// Added after the description's own keys, which they never replace.
void KeySequences::add_shared_sequences() {
    const auto add = [this](std::string bytes, KeyEvent key) {
        table_.emplace(std::move(bytes), key);
    };
    for (const auto& [final, key] : lettered_keys) {
        add(std::string("\x1BO") + final, key);
        if (key.key != Key::function) add(std::string("\x1B[") + final, key);
        for (int m = first_modifier_parameter; m <= last_modifier_parameter; ++m) {
            add("\x1B[1;" + std::to_string(m) + final, with_more_modifiers(key, modifiers_of(m)));
        }
    }
    for (const auto& [number, key] : numbered_keys()) {
        const std::string prefix = "\x1B[" + std::to_string(number);
        add(prefix + "~", key);
        for (int m = first_modifier_parameter; m <= last_modifier_parameter; ++m) {
            add(prefix + ";" + std::to_string(m) + "~", with_more_modifiers(key, modifiers_of(m)));
        }
        // rxvt: Esc [ n ^ is Ctrl, $ Shift, @ both.
        add(prefix + "^", with_more_modifiers(key, ctrl_modifier));
        add(prefix + "$", with_more_modifiers(key, shift_modifier));
        add(prefix + "@", with_more_modifiers(key, ctrl_modifier | shift_modifier));
    }
    // rxvt's arrows: Esc O a to d with Ctrl, Esc [ a to d with Shift.
    static constexpr Key arrows[] = {Key::up, Key::down, Key::right, Key::left};
    for (int i = 0; i < 4; ++i) {
        add(std::string("\x1BO") + static_cast<char>('a' + i), modified(arrows[i], ctrl_modifier));
        add(std::string("\x1B[") + static_cast<char>('a' + i), modified(arrows[i], shift_modifier));
    }
    add("\x1B[Z", modified(Key::tab, shift_modifier));
    // The keypad in transmit mode: Enter, and keys that type their characters.
    add("\x1BOM", KeyEvent{Key::enter});
    add("\x1BOX", *character_key('=', 0));
    static constexpr std::string_view keypad = "*+,-./0123456789";
    for (std::size_t i = 0; i < keypad.size(); ++i) {
        add(std::string("\x1BO") + static_cast<char>('j' + i), *character_key(keypad[i], 0));
    }
}

bool KeySequences::lists(std::string_view sequence) const {
    return table_.contains(std::string(sequence));
}

std::optional<KeyEvent> KeySequences::decode(std::string_view sequence) const {
    if (const auto found = table_.find(std::string(sequence)); found != table_.end()) {
        return found->second;
    }
    if (sequence.size() < 3 || sequence[0] != '\x1B') return std::nullopt;
    // Esc O and a letter, or the Linux console's Esc [ [ and a letter: keys of no PC name.
    if (sequence[1] == 'O' || sequence.starts_with("\x1B[[")) return KeyEvent{Key::other};
    if (sequence[1] != '[') return std::nullopt;
    return unlisted_control_sequence(sequence.substr(2));
}

}  // namespace torvelin::platform
