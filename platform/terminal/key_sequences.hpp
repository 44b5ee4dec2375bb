#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/terminal/key_event.hpp"

namespace torvelin::platform {

// The modifier bits of xterm's key sequences, whose modifier parameter is one more than these.
inline constexpr unsigned shift_modifier = 1u << 0;
inline constexpr unsigned alt_modifier = 1u << 1;
inline constexpr unsigned ctrl_modifier = 1u << 2;

// The PC key that types a character with these modifiers, if code page 437 has the character.
// Three terminal keys stand for PC keys that no terminal sends: Ctrl+C is Ctrl+Break, Alt+P is
// the Pause key, Alt+I is Ctrl+PrtSc.
std::optional<KeyEvent> character_key(char32_t code_point, unsigned modifiers);

// The PC key of a byte below 80h typed on its own: a control key or an ASCII character.
// backspace_is_08h: the terminal's Backspace key sends 08h rather than 7Fh.
std::optional<KeyEvent> byte_key(std::uint8_t byte, unsigned modifiers, bool backspace_is_08h);

// The table of the escape sequences a terminal sends for its keys: first those its description
// (terminfo) lists, then xterm's modified keys (every modifier with the cursor, editing and
// function keys), which xterm-like terminals share, rxvt's own finals for Ctrl and Shift, and the
// keypad's keys in transmit mode. A sequence the table does not list is a key the PC has no name
// for, or no key at all (a reply of the terminal).
class KeySequences {
public:
    // The table of the terminal's description; a terminal without one gets the shared part only.
    static KeySequences for_terminal(const std::string& terminal_type);

    // True when the table lists exactly these bytes.
    bool lists(std::string_view sequence) const;
    // The key of a complete sequence: Key::other for a key that the PC has no name for, nothing
    // for what is no key (a reply of the terminal, a report with a private marker).
    std::optional<KeyEvent> decode(std::string_view sequence) const;
    bool backspace_is_08h() const { return backspace_is_08h_; }

private:
    void add_shared_sequences();

    std::unordered_map<std::string, KeyEvent> table_;
    bool backspace_is_08h_ = false;
};

}  // namespace torvelin::platform
