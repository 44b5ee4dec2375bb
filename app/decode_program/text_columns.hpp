#pragma once

#include <algorithm>
#include <string>

namespace torvelin::app::decode_program {

// The columns a text takes on a terminal: file names are often UTF-8 ("carte-été.car"), and so
// are the words of a language other than English, whose characters after the first byte do not
// move the cursor.
inline std::size_t columns_taken(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The text followed by blanks up to the width in columns.
inline std::string padded(std::string text, std::size_t width) {
    const std::size_t taken = columns_taken(text);
    if (taken < width) text.append(width - taken, ' ');
    return text;
}

}  // namespace torvelin::app::decode_program
