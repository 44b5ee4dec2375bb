#pragma once

#include <string>

namespace torvelin::runtime {

// A text of the system: bytes of code page 437, never re-encoded inside the run time. Only the
// terminal renderer turns them into UTF-8.
using Text = std::string;

// The longest text the run time holds; a longer join raises error 5.
inline constexpr std::size_t max_text_length = 32767;

// The letter upper-cased if it is one of a to z; any other byte as it is, as names of files and
// devices are compared.
inline char upper_case(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The bytes of the first text followed by those of the second.
Text join_texts(const Text& head, const Text& tail);

}  // namespace torvelin::runtime
