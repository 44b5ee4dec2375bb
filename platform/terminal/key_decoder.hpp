#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "encoding/utf8.hpp"
#include "platform/terminal/key_event.hpp"
#include "platform/terminal/key_sequences.hpp"

namespace torvelin::platform {

// Turns the bytes a terminal sends into PC keys, one byte at a time, so that the keys are the
// same however the reads cut the bytes. It frames what the terminal sends (characters of several
// bytes, escape sequences, an Esc before a key for Alt) and looks each complete sequence up in
// the terminal's table of key sequences. Typed UTF-8 characters become code page 437 bytes; a
// character the code page lacks is dropped, as is a sequence that is no key.
class KeyDecoder {
public:
    // `charset` is the set the terminal types characters in: UTF-8, or a set of one byte per
    // character (ISO-8859-1 under a Latin-1 locale), whose bytes 80h to FFh are characters.
    explicit KeyDecoder(const std::string& terminal_type, const std::string& charset = "UTF-8");

    // The keys completed by these bytes, in order. Bytes that may begin a longer sequence (a lone
    // Esc) stay held until more bytes come or force() is called; the first bytes of a character
    // stay held until its last comes, or a byte that cannot continue it.
    std::vector<KeyEvent> feed(std::string_view bytes);
    // True while held bytes wait for the rest of an escape sequence, the wait after which
    // force() takes them as they stand. A character's bytes are not waited for that way: a
    // character split by a slow link is one key however late its last byte comes, while an Esc
    // must not wait for ever for what may never follow it.
    bool holds_partial_sequence() const;
    // How long to wait for the rest of a sequence before force(): long enough for a sequence that
    // a slow link splits, short enough that Esc on its own does not feel late.
    std::chrono::milliseconds sequence_wait() const { return std::chrono::milliseconds(50); }
    // Takes the held bytes as they stand (a lone Esc is the Esc key) and forgets them.
    std::vector<KeyEvent> force();

private:
    enum class Held { nothing, escape, single_shift, control_sequence, linux_function_key };
    // No key's sequence is longer; the bytes of a longer one are still taken up to its end.
    static constexpr std::size_t longest_sequence = 64;

    void take(std::uint8_t byte, std::vector<KeyEvent>& keys);
    bool continue_sequence(std::uint8_t byte, std::vector<KeyEvent>& keys);
    bool continue_escape(std::uint8_t byte, std::vector<KeyEvent>& keys);
    bool continue_control_sequence(std::uint8_t byte, std::vector<KeyEvent>& keys);
    void begin(std::uint8_t byte, std::vector<KeyEvent>& keys);
    void complete_sequence(std::vector<KeyEvent>& keys);
    void emit(std::optional<KeyEvent> key, std::vector<KeyEvent>& keys);
    void hold(Held kind, std::uint8_t byte);
    void drop_held();

    KeySequences sequences_;
    std::string held_;  // an escape sequence begun, from its Esc
    Held held_kind_ = Held::nothing;
    bool held_is_key_ = true;  // false once the sequence is longer than any key's
    bool alt_ = false;         // an Esc came before the held sequence or character
    encoding::utf8::Decoder character_;
    std::array<char32_t, 128> high_half_{};  // a one-byte set's characters; all 0 for UTF-8
    bool one_byte_set_ = false;
};

}  // namespace torvelin::platform
