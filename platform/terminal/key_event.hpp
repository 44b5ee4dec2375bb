#pragma once

#include <cstdint>

namespace torvelin::platform {

// A PC key as decoded from the terminal, before any translation into editor key codes.
enum class Key : std::uint8_t {
    character,  // `byte` holds the code page 437 character (a letter as typed, also with Ctrl/Alt)
    enter,
    tab,
    backspace,
    escape,
    insert,
    del,
    home,
    end,
    page_up,
    page_down,
    up,
    down,
    left,
    right,
    function,  // `byte` holds 1 to 12
    pause,
    break_key,
    print_screen,
    other,  // a key the terminal reports that the PC keyboard has no name for
};

struct KeyEvent {
    Key key = Key::other;
    std::uint8_t byte = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

}  // namespace torvelin::platform
