#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace torvelin::encoding::utf8 {

// How many bytes the code point takes.
std::size_t encoded_length(char32_t code_point);

// The code point's bytes, appended to out.
void append(std::string& out, char32_t code_point);

// Puts characters together from their bytes as they arrive, one byte at a time, so that a
// character split between two reads is still one character. What is no character (a stray
// continuation byte, an overlong form, a surrogate half, a code point past U+10FFFF) is dropped
// whole; a character cut short by a byte that cannot continue it is dropped, and that byte
// begins anew.
class Decoder {
public:
    enum class Step {
        more,       // the byte is part of a character still to be completed
        character,  // character() holds the code point the byte completed
        dropped,    // the bytes so far make no character
    };

    Step push(std::uint8_t byte);
    char32_t character() const { return code_point_; }
    // True while a character has begun and is not complete.
    bool pending() const { return remaining_ > 0; }
    // Forgets a character begun.
    void reset() { remaining_ = 0; }

private:
    Step begin(std::uint8_t byte);

    char32_t code_point_ = 0;
    char32_t smallest_ = 0;  // below it, the bytes are an overlong form
    int remaining_ = 0;      // continuation bytes still to come
};

// The code points of the text, what is no character dropped.
std::u32string decode(std::string_view text);

// How many bytes the character at the start of the text takes, or 0 when they are no character.
std::size_t character_length(std::string_view text);

}  // namespace torvelin::encoding::utf8
