#include "platform/terminal/key_decoder.hpp"

#include <algorithm>

#include "platform/terminal/terminal_charset.hpp"

namespace torvelin::platform {
namespace {

constexpr std::uint8_t esc = 0x1B;

bool is_final_byte(std::uint8_t byte) {
    return byte >= 0x40 && byte <= 0x7E;
}

bool is_continuation_byte(std::uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

bool begins_character(std::uint8_t byte) {
    return byte >= 0xC2 && byte <= 0xF4;
}

}  // namespace

KeyDecoder::KeyDecoder(const std::string& terminal_type, const std::string& charset)
    : sequences_(KeySequences::for_terminal(terminal_type)), high_half_(high_half_of(charset)) {
    one_byte_set_ = std::any_of(high_half_.begin(), high_half_.end(),
                                [](char32_t character) { return character != 0; });
}

std::vector<KeyEvent> KeyDecoder::feed(std::string_view bytes) {
    std::vector<KeyEvent> keys;
    for (const char byte : bytes) take(static_cast<std::uint8_t>(byte), keys);
    return keys;
}

bool KeyDecoder::holds_partial_sequence() const {
    return held_kind_ != Held::nothing;
}

std::vector<KeyEvent> KeyDecoder::force() {
    std::vector<KeyEvent> keys;
    switch (held_kind_) {
        case Held::escape:
            emit(KeyEvent{Key::escape, 0, false, false, alt_}, keys);
            break;
        case Held::single_shift:  // Alt+O, typed on its own
            emit(character_key('O', alt_modifier), keys);
            break;
        default:  // a sequence stopped short, or nothing: no key
            drop_held();
            break;
    }
    character_.reset();  // a character stopped short: no key
    alt_ = false;
    return keys;
}

void KeyDecoder::take(std::uint8_t byte, std::vector<KeyEvent>& keys) {
    if (held_kind_ != Held::nothing && continue_sequence(byte, keys)) return;
    begin(byte, keys);
}

// True when the byte belongs to the held sequence; false when it broke the sequence off (what
// was held is dropped) and begins something of its own.
bool KeyDecoder::continue_sequence(std::uint8_t byte, std::vector<KeyEvent>& keys) {
    switch (held_kind_) {
        case Held::escape:
            return continue_escape(byte, keys);
        case Held::control_sequence:
            return continue_control_sequence(byte, keys);
        case Held::single_shift:
        case Held::linux_function_key:
            if (!is_final_byte(byte)) break;
            held_.push_back(static_cast<char>(byte));
            complete_sequence(keys);
            return true;
        case Held::nothing:
            break;
    }
    drop_held();
    return false;
}

bool KeyDecoder::continue_escape(std::uint8_t byte, std::vector<KeyEvent>& keys) {
    if (byte == '[' || byte == 'O') {
        hold(byte == '[' ? Held::control_sequence : Held::single_shift, byte);
        return true;
    }
    // Esc and one byte that the terminal's description lists as a key (a VT52's arrows).
    if (byte < 0x80 && sequences_.lists(held_ + static_cast<char>(byte))) {
        held_.push_back(static_cast<char>(byte));
        complete_sequence(keys);
        return true;
    }
    if (byte == esc) {
        // Esc Esc is Alt and what the second Esc begins; a third Esc starts afresh.
        if (alt_) {
            emit(KeyEvent{Key::escape, 0, false, false, true}, keys);
            hold(Held::escape, byte);
        } else {
            alt_ = true;
        }
        return true;
    }
    if (byte < 0x80) {  // Alt and a character or a control key
        emit(byte_key(byte, alt_modifier, sequences_.backspace_is_08h()), keys);
        return true;
    }
    if (begins_character(byte)) {  // Alt and a character of several bytes
        drop_held();
        alt_ = true;
        return false;
    }
    emit(KeyEvent{Key::escape, 0, false, false, alt_}, keys);
    return true;  // the stray byte after it is dropped
}

bool KeyDecoder::continue_control_sequence(std::uint8_t byte, std::vector<KeyEvent>& keys) {
    if (byte < 0x20 || byte > 0x7E) {
        drop_held();  // broken off: the bytes so far are no key
        return false;
    }
    // The Linux console's F1 to F5 are Esc [ [ and a letter.
    if (byte == '[' && held_.size() == 2) {
        hold(Held::linux_function_key, byte);
        return true;
    }
    if (held_.size() < longest_sequence) {
        held_.push_back(static_cast<char>(byte));
    } else {
        held_is_key_ = false;
    }
    // rxvt ends its Shift keys with $, elsewhere a byte before the final.
    if (is_final_byte(byte) || (byte == '$' && held_is_key_ && sequences_.lists(held_))) {
        complete_sequence(keys);
    }
    return true;
}

void KeyDecoder::begin(std::uint8_t byte, std::vector<KeyEvent>& keys) {
    if (character_.pending() && !is_continuation_byte(byte)) {
        // A character cut short is dropped, with the Alt before it; the byte begins anew.
        character_.reset();
        alt_ = false;
    }
    if (byte >= 0x80 && one_byte_set_) {
        const char32_t character = high_half_[byte - 0x80];
        if (character == 0) {
            alt_ = false;
            return;
        }
        return emit(character_key(character, alt_ ? alt_modifier : 0), keys);
    }
    if (byte >= 0x80) {
        switch (character_.push(byte)) {
            case encoding::utf8::Decoder::Step::more:
                return;
            case encoding::utf8::Decoder::Step::character:
                return emit(character_key(character_.character(), alt_ ? alt_modifier : 0), keys);
            case encoding::utf8::Decoder::Step::dropped:
                // Not a character: a stray continuation byte, an 8-bit control, an overlong form.
                alt_ = false;
                return;
        }
    }
    if (byte == esc) return hold(Held::escape, byte);
    emit(byte_key(byte, 0, sequences_.backspace_is_08h()), keys);
}

void KeyDecoder::complete_sequence(std::vector<KeyEvent>& keys) {
    std::optional<KeyEvent> key;
    if (held_is_key_) key = sequences_.decode(held_);
    if (key && alt_) key->alt = true;
    emit(key, keys);
}

// Ends what was held; a key that is no key (nothing) yields nothing.
void KeyDecoder::emit(std::optional<KeyEvent> key, std::vector<KeyEvent>& keys) {
    drop_held();
    if (key) keys.push_back(*key);
}

void KeyDecoder::hold(Held kind, std::uint8_t byte) {
    if (kind == Held::escape) {
        held_.assign(1, static_cast<char>(byte));
    } else {
        held_.push_back(static_cast<char>(byte));
    }
    held_kind_ = kind;
}

void KeyDecoder::drop_held() {
    held_.clear();
    held_kind_ = Held::nothing;
    held_is_key_ = true;
    alt_ = false;
}

}  // namespace torvelin::platform
