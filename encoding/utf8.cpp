/*
 * Turns code points into UTF-8 bytes and back. Both decode() and character_length() feed a Decoder
 * byte by byte: the lead byte sets how many continuation bytes must follow and the smallest value
 * they may give. The finished value is checked only at the last byte.
 */
#include "encoding/utf8.hpp"

namespace torvelin::encoding::utf8 {

std::size_t encoded_length(char32_t code_point) {
    return code_point < 0x80 ? 1 : code_point < 0x800 ? 2 : code_point < 0x10000 ? 3 : 4;
}

void append(std::string& out, char32_t code_point) {
    const std::size_t length = encoded_length(code_point);
    if (length == 1) {
        out += static_cast<char>(code_point);
        return;
    }
    static constexpr std::uint8_t lead_marks[] = {0, 0, 0xC0, 0xE0, 0xF0};
    const auto shift = [&](std::size_t continuations) {
        return static_cast<unsigned>(6 * continuations);
    };
    // U+20AC has length 3: E0h | 2 gives E2h, then the loop adds 82h and ACh, six bits each.
    out += static_cast<char>(lead_marks[length] | (code_point >> shift(length - 1)));
    for (std::size_t k = length - 1; k-- > 0;) {
        out += static_cast<char>(0x80 | ((code_point >> shift(k)) & 0x3F));
    }
}

Decoder::Step Decoder::push(std::uint8_t byte) {
    if (remaining_ == 0) return begin(byte);
    if ((byte & 0xC0) != 0x80) return begin(byte);  // cut short: the broken character is dropped
    code_point_ = (code_point_ << 6) | (byte & 0x3F);
    if (--remaining_ > 0) return Step::more;
    // E0h 80h 80h gives 0, below smallest_ (800h), so it is dropped here as overlong.
    const bool valid = code_point_ >= smallest_ && code_point_ <= 0x10FFFF &&
                       !(code_point_ >= 0xD800 && code_point_ <= 0xDFFF);
    return valid ? Step::character : Step::dropped;
}

Decoder::Step Decoder::begin(std::uint8_t byte) {
    remaining_ = 0;
    if (byte < 0x80) {
        code_point_ = byte;
        return Step::character;
    }
    // C0h and C1h can only begin overlong forms, F5h and above code points past U+10FFFF.
    if (byte < 0xC2 || byte > 0xF4) return Step::dropped;
    remaining_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    static constexpr char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    smallest_ = smallest[remaining_];
    // The mask is 1Fh, 0Fh or 07h for one, two or three bytes to come, so E2h leaves 2.
    code_point_ = byte & (0x3F >> remaining_);
    return Step::more;
}

std::u32string decode(std::string_view text) {
    std::u32string out;
    Decoder decoder;
    for (const char byte : text) {
        if (decoder.push(static_cast<std::uint8_t>(byte)) == Decoder::Step::character) {
            out += decoder.character();
        }
    }
    // A character still unfinished at the end of the text adds nothing.
    return out;
}

std::size_t character_length(std::string_view text) {
    Decoder decoder;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // push() alone would begin anew at a cutting byte and count C3h 41h as one character of 2
        // bytes.
        const auto byte = static_cast<std::uint8_t>(text[i]);
        // A byte that cannot continue the character cuts it short.
        if (i > 0 && (byte & 0xC0) != 0x80) return 0;
        switch (decoder.push(byte)) {
            case Decoder::Step::more:
                continue;
            case Decoder::Step::character:
                return i + 1;
            case Decoder::Step::dropped:
                return 0;
        }
    }
    // Reached when the text is empty or ends inside a character.
    return 0;
}

}  // namespace torvelin::encoding::utf8
