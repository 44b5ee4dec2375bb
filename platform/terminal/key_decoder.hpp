#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/key_event.hpp"

struct TermKey;

namespace torvelin::platform {

// Turns the bytes a terminal sends into PC keys. The terminal's description (terminfo) and the
// usual modifier sequences are understood; typed UTF-8 characters become code page 437 bytes, a
// character the code page lacks is dropped. Three terminal keys stand for PC keys that no
// terminal sends: Ctrl+C is Ctrl+Break, Alt+P is the Pause key, Alt+I is Ctrl+PrtSc.
class KeyDecoder {
public:
    explicit KeyDecoder(const std::string& terminal_type);
    ~KeyDecoder();
    KeyDecoder(const KeyDecoder&) = delete;
    KeyDecoder& operator=(const KeyDecoder&) = delete;

    // The keys completed by these bytes, in order. Bytes that may begin a longer sequence (a lone
    // Esc) stay held until more bytes come or force() is called.
    std::vector<KeyEvent> feed(std::string_view bytes);
    // True while held bytes wait for the rest of a sequence.
    bool holds_partial_sequence() const;
    // How long to wait for the rest of a sequence before force().
    std::chrono::milliseconds sequence_wait() const;
    // Takes the held bytes as they stand (a lone Esc is the Esc key).
    std::vector<KeyEvent> force();

private:
    enum class Held { nothing, escape, single_shift, control_sequence, linux_function_key };
    static constexpr std::size_t max_held_sequence = 64;

    void screen(std::uint8_t byte, std::vector<KeyEvent>& keys);
    void release_held(std::vector<KeyEvent>& keys);
    void drop_held();
    void emit(KeyEvent key, std::vector<KeyEvent>& keys);
    void emit_character(std::vector<KeyEvent>& keys);
    void pass(std::uint8_t byte, std::vector<KeyEvent>& keys);
    void pass(std::string_view bytes, std::vector<KeyEvent>& keys);
    void take_keys(std::vector<KeyEvent>& keys, bool forced);

    TermKey* termkey_;
    bool partial_ = false;  // the library holds the start of a sequence
    std::string held_;      // an escape sequence not yet given to the library
    Held held_kind_ = Held::nothing;
    bool held_is_key_ = true;
    bool alt_prefix_ = false;     // an Esc before the held bytes or the next character: Alt
    std::string character_;       // the bytes so far of a character of several bytes
    int utf8_continuations_ = 0;  // bytes still to come of that character
};

}  // namespace torvelin::platform
