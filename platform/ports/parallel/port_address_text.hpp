#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "language/words.hpp"

namespace torvelin::platform {

// A port address as the operator may have typed it, and as the hardware's papers give it:
// "888 (378h)".
inline std::string port_address_text(std::uint16_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "%u (%Xh)", unsigned{address}, unsigned{address});
    return text;
}

// "at 100 (64h)", "at 100 (64h) or 632 (278h)": the typed addresses where nothing answered, in
// the user's language.
template <typename Addresses>
std::string typed_addresses_text(const Addresses& addresses) {
    using language::in_users_language::words;
    std::string text;
    bool first = true;
    for (const std::uint16_t address : addresses) {
        if (!first) text += words(" or ");
        text += port_address_text(address);
        first = false;
    }
    return language::fill(words("at {1}"), {text});
}

}  // namespace torvelin::platform
