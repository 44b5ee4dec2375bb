#include "platform/terminal/key_decoder.hpp"

#include <termkey.h>

#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/terminal/cp437.hpp"

namespace torvelin::platform {
namespace {

constexpr int function_keys = 12;

// Esc and one of these begins or ends a string that the terminal sends (a reply, a title).
bool opens_or_closes_string(std::uint8_t byte) {
    return byte == 'P' || byte == ']' || byte == '\\' || byte == '^' || byte == '_' || byte == 'X';
}

KeyEvent with_modifiers(Key key, int modifiers, std::uint8_t byte = 0) {
    return KeyEvent{key, byte, (modifiers & TERMKEY_KEYMOD_SHIFT) != 0,
                    (modifiers & TERMKEY_KEYMOD_CTRL) != 0, (modifiers & TERMKEY_KEYMOD_ALT) != 0};
}

// True when a run of digits among the parameters is longer than any key's number (a character
// code is seven digits at most).
bool has_overlong_number(std::string_view parameters) {
    std::size_t run = 0;
    for (const char c : parameters) {
        run = c >= '0' && c <= '9' ? run + 1 : 0;
        if (run > 7) return true;
    }
    return false;
}

std::optional<KeyEvent> decode_character(long code_point, int modifiers) {
    const bool ctrl = (modifiers & TERMKEY_KEYMOD_CTRL) != 0;
    const bool alt = (modifiers & TERMKEY_KEYMOD_ALT) != 0;
    // The zero byte comes as Ctrl+Space; the PC key that types it is Ctrl+2.
    if (code_point == ' ' && ctrl) return with_modifiers(Key::character, modifiers, '2');
    if (ctrl && !alt && (code_point == 'c' || code_point == 'C')) {
        return with_modifiers(Key::break_key, modifiers);
    }
    if (alt && !ctrl && (code_point == 'p' || code_point == 'P')) {
        return KeyEvent{Key::pause};
    }
    if (alt && !ctrl && (code_point == 'i' || code_point == 'I')) {
        return KeyEvent{Key::print_screen, 0, false, true, false};
    }
    const auto byte = unicode_to_cp437(static_cast<char32_t>(code_point));
    if (!byte) return std::nullopt;
    return with_modifiers(Key::character, modifiers, *byte);
}

// Function keys past F12 are the modified F1 to F12 that terminal descriptions list in groups of
// twelve: Shift, Ctrl, Ctrl+Shift, Alt, Alt+Shift.
KeyEvent decode_function(int number, int modifiers) {
    static constexpr int group_modifiers[] = {
        0,
        TERMKEY_KEYMOD_SHIFT,
        TERMKEY_KEYMOD_CTRL,
        TERMKEY_KEYMOD_CTRL | TERMKEY_KEYMOD_SHIFT,
        TERMKEY_KEYMOD_ALT,
        TERMKEY_KEYMOD_ALT | TERMKEY_KEYMOD_SHIFT,
    };
    if (number < 1) return with_modifiers(Key::other, modifiers);
    const int group = (number - 1) / function_keys;
    if (group >= static_cast<int>(std::size(group_modifiers))) {
        return with_modifiers(Key::other, modifiers);
    }
    return with_modifiers(Key::function, modifiers | group_modifiers[group],
                          static_cast<std::uint8_t>((number - 1) % function_keys + 1));
}

KeyEvent decode_symbol(TermKeySym symbol, int modifiers) {
    switch (symbol) {
        case TERMKEY_SYM_BACKSPACE:
        case TERMKEY_SYM_DEL:
            return with_modifiers(Key::backspace, modifiers);
        case TERMKEY_SYM_TAB:
            return with_modifiers(Key::tab, modifiers);
        case TERMKEY_SYM_ENTER:
            return with_modifiers(Key::enter, modifiers);
        case TERMKEY_SYM_ESCAPE:
            return with_modifiers(Key::escape, modifiers);
        case TERMKEY_SYM_UP:
            return with_modifiers(Key::up, modifiers);
        case TERMKEY_SYM_DOWN:
            return with_modifiers(Key::down, modifiers);
        case TERMKEY_SYM_LEFT:
            return with_modifiers(Key::left, modifiers);
        case TERMKEY_SYM_RIGHT:
            return with_modifiers(Key::right, modifiers);
        case TERMKEY_SYM_INSERT:
            return with_modifiers(Key::insert, modifiers);
        case TERMKEY_SYM_DELETE:
            return with_modifiers(Key::del, modifiers);
        case TERMKEY_SYM_PAGEUP:
            return with_modifiers(Key::page_up, modifiers);
        case TERMKEY_SYM_PAGEDOWN:
            return with_modifiers(Key::page_down, modifiers);
        case TERMKEY_SYM_HOME:
        case TERMKEY_SYM_FIND:
            return with_modifiers(Key::home, modifiers);
        case TERMKEY_SYM_END:
        case TERMKEY_SYM_SELECT:
            return with_modifiers(Key::end, modifiers);
        case TERMKEY_SYM_PRINT:
            return with_modifiers(Key::print_screen, modifiers);
        // The Linux console's description names the byte 1Ah the suspend key.
        case TERMKEY_SYM_SUSPEND:
            return with_modifiers(Key::character, TERMKEY_KEYMOD_CTRL, 'z');
        default:
            return with_modifiers(Key::other, modifiers);
    }
}

// The numbered keys of rxvt's Esc [ n ~ sequences, which it sends with other finals for Ctrl and
// Shift: the editing keys, and F1 to F12 with the gaps of the numbering.
std::optional<KeyEvent> rxvt_numbered_key(std::string_view digits) {
    if (digits.empty() || digits.size() > 2) return std::nullopt;
    int number = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9') return std::nullopt;
        number = number * 10 + (digit - '0');
    }
    switch (number) {
        case 2:
            return KeyEvent{Key::insert};
        case 3:
            return KeyEvent{Key::del};
        case 5:
            return KeyEvent{Key::page_up};
        case 6:
            return KeyEvent{Key::page_down};
        case 7:
            return KeyEvent{Key::home};
        case 8:
            return KeyEvent{Key::end};
        default:
            break;
    }
    const int function = number >= 11 && number <= 15   ? number - 10
                         : number >= 17 && number <= 21 ? number - 11
                         : number >= 23 && number <= 24 ? number - 12
                                                        : 0;
    if (function == 0) return std::nullopt;
    return KeyEvent{Key::function, static_cast<std::uint8_t>(function)};
}

// rxvt's modified keys, which its terminal description does not list: Esc O a to d are the
// arrows with Ctrl, and Esc [ n with ^, $ or @ a numbered key with Ctrl, Shift or both. The
// decoding library would take Esc O d for Alt+O and a typed d.
std::optional<KeyEvent> rxvt_modified_key(std::string_view sequence) {
    if (sequence.size() == 3 && sequence[1] == 'O' && sequence[2] >= 'a' && sequence[2] <= 'd') {
        static constexpr Key arrows[] = {Key::up, Key::down, Key::right, Key::left};
        return KeyEvent{arrows[sequence[2] - 'a'], 0, false, true, false};
    }
    if (sequence.size() < 4 || sequence[1] != '[') return std::nullopt;
    const char final = sequence.back();
    if (final != '^' && final != '$' && final != '@') return std::nullopt;
    auto key = rxvt_numbered_key(sequence.substr(2, sequence.size() - 3));
    if (!key) return std::nullopt;
    key->ctrl = final != '$';
    key->shift = final != '^';
    return key;
}

// Replies of the terminal (cursor position, mode reports, strings) and mouse events are not
// keys: they yield nothing.
std::optional<KeyEvent> decode(const TermKeyKey& key) {
    switch (key.type) {
        case TERMKEY_TYPE_UNICODE:
            return decode_character(key.code.codepoint, key.modifiers);
        case TERMKEY_TYPE_FUNCTION:
            return decode_function(key.code.number, key.modifiers);
        case TERMKEY_TYPE_KEYSYM:
            return decode_symbol(key.code.sym, key.modifiers);
        case TERMKEY_TYPE_UNKNOWN_CSI:
            return with_modifiers(Key::other, key.modifiers);
        default:
            return std::nullopt;
    }
}

}  // namespace

KeyDecoder::KeyDecoder(const std::string& terminal_type)
    : termkey_(termkey_new_abstract(terminal_type.c_str(), TERMKEY_FLAG_UTF8 |
                                                               TERMKEY_FLAG_CONVERTKP |
                                                               TERMKEY_FLAG_NOTERMIOS)) {
    if (termkey_ == nullptr) throw std::runtime_error("cannot set up the key decoder");
}

KeyDecoder::~KeyDecoder() {
    termkey_destroy(termkey_);
}

std::vector<KeyEvent> KeyDecoder::feed(std::string_view bytes) {
    std::vector<KeyEvent> keys;
    for (const char byte : bytes) screen(static_cast<std::uint8_t>(byte), keys);
    return keys;
}

bool KeyDecoder::holds_partial_sequence() const {
    return !held_.empty() || partial_ || utf8_continuations_ > 0;
}

std::chrono::milliseconds KeyDecoder::sequence_wait() const {
    return std::chrono::milliseconds(termkey_get_waittime(termkey_));
}

std::vector<KeyEvent> KeyDecoder::force() {
    std::vector<KeyEvent> keys;
    switch (held_kind_) {
        case Held::nothing:
            break;
        case Held::escape:
            emit({Key::escape, 0, false, false, alt_prefix_}, keys);
            break;
        case Held::single_shift:
            emit({Key::character, 'O', false, false, true}, keys);
            break;
        case Held::control_sequence:
        case Held::linux_function_key:
            drop_held();
            break;  // stopped short: no key
    }
    utf8_continuations_ = 0;  // a character stopped short: no key
    character_.clear();
    take_keys(keys, true);
    return keys;
}

// The library is given escape sequences only whole and only those that can be keys: it
// mishandles others (a control sequence with a private marker or an intermediate byte reads
// outside its tables, a run of Esc prefixes past its buffer, Esc P or Esc ] swallow what
// follows, an 8-bit control byte starts a sequence even in UTF-8). An Esc prefix (Alt) is kept
// here and put on the key that follows. One switch over the screen's sequences until the decoder
// is driven by a table.
// NOLINTNEXTLINE(readability-function-size)
void KeyDecoder::screen(std::uint8_t byte, std::vector<KeyEvent>& keys) {
    if (utf8_continuations_ > 0) {
        if (byte >= 0x80 && byte <= 0xBF) {
            character_.push_back(static_cast<char>(byte));
            if (--utf8_continuations_ == 0) emit_character(keys);
            return;
        }
        // A broken character is dropped: the byte begins something else.
        utf8_continuations_ = 0;
        character_.clear();
    }
    switch (held_kind_) {
        case Held::nothing:
            break;
        case Held::escape:
            if (byte == '[' || byte == 'O') {
                held_kind_ = byte == '[' ? Held::control_sequence : Held::single_shift;
                held_.push_back(static_cast<char>(byte));
                return;
            }
            if (byte == 0x1B) {
                // Esc Esc is Alt and what the second Esc begins; a third Esc starts afresh.
                if (alt_prefix_) {
                    emit({Key::escape, 0, false, false, true}, keys);
                    held_kind_ = Held::escape;
                    held_.assign(1, '\x1B');
                } else {
                    alt_prefix_ = true;
                }
                return;
            }
            if (opens_or_closes_string(byte)) {
                // Alt and the letter or sign, as any other Alt key: Alt+Shift+P is the pause.
                if (const auto key = decode_character(byte, TERMKEY_KEYMOD_ALT)) {
                    emit(*key, keys);
                } else {
                    drop_held();
                }
                return;
            }
            if (byte < 0x80) {  // Alt and a character or a control key: complete
                held_.push_back(static_cast<char>(byte));
                return release_held(keys);
            }
            if (byte >= 0xC2 && byte <= 0xF4) {  // Alt and a character of several bytes
                drop_held();
                alt_prefix_ = true;
                break;
            }
            emit({Key::escape, 0, false, false, alt_prefix_}, keys);
            return;  // the stray byte after it is dropped
        case Held::single_shift:
        case Held::linux_function_key:
            if (byte >= 0x40 && byte <= 0x7E) {
                held_.push_back(static_cast<char>(byte));
                return release_held(keys);
            }
            drop_held();
            break;
        case Held::control_sequence:
            if (byte < 0x20 || byte > 0x7E) {
                drop_held();  // broken off: the bytes so far are no key
                break;
            }
            // The Linux console's F1 to F5 are Esc [ [ and a letter.
            if (byte == '[' && held_.size() == 2) {
                held_kind_ = Held::linux_function_key;
                held_.push_back(static_cast<char>(byte));
                return;
            }
            // rxvt ends its Shift keys with $, elsewhere a byte before the final.
            if (byte == '$' && rxvt_numbered_key(std::string_view(held_).substr(2))) {
                held_.push_back(static_cast<char>(byte));
                return release_held(keys);
            }
            if (byte <= 0x2F || (byte >= 0x3C && byte <= 0x3F)) held_is_key_ = false;
            if (held_.size() < max_held_sequence) {
                held_.push_back(static_cast<char>(byte));
            } else {
                held_is_key_ = false;
            }
            if (byte < 0x40) return;
            // The numbered keys (Esc [ 2 ~, Esc [ 97 ; 5 u) are no keys without their number.
            if ((byte == '~' || byte == 'u') && !(held_[2] >= '0' && held_[2] <= '9')) {
                held_is_key_ = false;
            }
            // No key has a number of more than seven digits; the library overflows on them.
            if (has_overlong_number(std::string_view(held_).substr(2))) held_is_key_ = false;
            return release_held(keys);
    }
    if (byte == 0x1B) {
        if (partial_) take_keys(keys, true);  // a character broken off before the Esc
        held_kind_ = Held::escape;
        held_.assign(1, '\x1B');
        return;
    }
    if (byte >= 0x80) {
        // Characters of several bytes are put together here: the library misreads a broken
        // one that a later byte follows.
        if (byte >= 0xC2 && byte <= 0xF4) {
            utf8_continuations_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
            character_.assign(1, static_cast<char>(byte));
        }
        return;  // otherwise not the start of a character: a stray control or continuation byte
    }
    pass(byte, keys);
}

void KeyDecoder::emit_character(std::vector<KeyEvent>& keys) {
    const auto lead = static_cast<std::uint8_t>(character_[0]);
    char32_t code_point = lead & (character_.size() == 2   ? 0x1F
                                  : character_.size() == 3 ? 0x0F
                                                           : 0x07);
    for (std::size_t i = 1; i < character_.size(); ++i)
        code_point = (code_point << 6) | (static_cast<std::uint8_t>(character_[i]) & 0x3F);
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool valid = code_point >= smallest[character_.size()] && code_point <= 0x10FFFF &&
                       !(code_point >= 0xD800 && code_point <= 0xDFFF);
    character_.clear();
    const auto event = valid ? decode_character(static_cast<long>(code_point),
                                                alt_prefix_ ? TERMKEY_KEYMOD_ALT : 0)
                             : std::nullopt;
    if (event) {
        emit(*event, keys);
    } else {
        alt_prefix_ = false;
    }
}

void KeyDecoder::emit(KeyEvent key, std::vector<KeyEvent>& keys) {
    drop_held();
    if (partial_) take_keys(keys, true);
    keys.push_back(key);
}

void KeyDecoder::drop_held() {
    held_.clear();
    held_kind_ = Held::nothing;
    held_is_key_ = true;
    alt_prefix_ = false;
}

void KeyDecoder::release_held(std::vector<KeyEvent>& keys) {
    const std::string held = std::exchange(held_, {});
    const bool is_key = held_is_key_;
    const bool alt = alt_prefix_;
    drop_held();
    if (!is_key) return;
    if (auto key = rxvt_modified_key(held)) {
        key->alt = alt;
        return emit(*key, keys);
    }
    const std::size_t first = keys.size();
    pass(std::string_view(held), keys);
    if (alt && keys.size() > first) keys[first].alt = true;
}

void KeyDecoder::pass(std::uint8_t byte, std::vector<KeyEvent>& keys) {
    const char c = static_cast<char>(byte);
    pass({&c, 1}, keys);
}

// A sequence goes to the library whole: given a byte at a time, it would take the first bytes of
// a longer key (Esc [ [ A) for a key of their own.
void KeyDecoder::pass(std::string_view bytes, std::vector<KeyEvent>& keys) {
    while (!bytes.empty()) {
        const std::size_t taken = termkey_push_bytes(termkey_, bytes.data(), bytes.size());
        bytes.remove_prefix(taken);
        if (bytes.empty()) break;
        // The library's buffer is small: when a paste fills it, what it holds is taken first.
        take_keys(keys, false);
        if (termkey_get_buffer_remaining(termkey_) == 0) take_keys(keys, true);
    }
    take_keys(keys, false);
}

void KeyDecoder::take_keys(std::vector<KeyEvent>& keys, bool forced) {
    partial_ = false;
    for (;;) {
        TermKeyKey key;
        const TermKeyResult result =
            forced ? termkey_getkey_force(termkey_, &key) : termkey_getkey(termkey_, &key);
        if (result == TERMKEY_RES_AGAIN) {
            partial_ = true;
            return;
        }
        if (result != TERMKEY_RES_KEY) return;
        if (auto event = decode(key)) {
            const bool prefixed = std::exchange(alt_prefix_, false);
            event->alt = event->alt || prefixed;
            keys.push_back(*event);
        }
    }
}

}  // namespace torvelin::platform
