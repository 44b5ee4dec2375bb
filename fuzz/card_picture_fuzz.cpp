// Any 256 bits, read from a file of any name, give a picture whose every bit has its cell, and
// into which the name's bytes bring neither a control byte nor markup of their own; the page of
// that card holds the same cells.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/decode_program/picture/card_picture.hpp"
#include "app/decode_program/picture/collection_page.hpp"
#include "decode/decode_card.hpp"

namespace {

using namespace torvelin;

void require(bool holds) {
    if (!holds) std::abort();
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// What the name cannot forge: a byte that is no text, or an element of its own.
void check_markup(const std::string& markup, const std::string& with_plain_name) {
    for (const char c : markup) require(static_cast<unsigned char>(c) >= 0x20 || c == '\n');
    require(occurrences(markup, "<") == occurrences(with_plain_name, "<"));
    require(occurrences(markup, "data-bit=\"") == occurrences(with_plain_name, "data-bit=\""));
}

}  // namespace

// The first 32 bytes are the card, the rest the file's name.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < decode::card_byte_count) return 0;
    decode::CardBits bits;
    for (std::size_t bit = 0; bit < decode::card_bit_count; ++bit)
        bits[bit] = (data[bit / 8] >> (7 - bit % 8)) & 1;
    const std::string name(reinterpret_cast<const char*>(data) + decode::card_byte_count,
                           size - decode::card_byte_count);
    const decode::CardRecord record = decode::decode_card(bits);
    const language::Words words = language::Words::english();

    const std::string picture = app::decode_program::card_picture_svg(name, record, words);
    const std::string plain_picture = app::decode_program::card_picture_svg("CARTE", record, words);
    require(occurrences(plain_picture, "data-bit=\"") == decode::card_bit_count);
    check_markup(picture, plain_picture);

    const std::string page = app::decode_program::collection_page_html({{name, record}}, 0, words);
    const std::string plain_page =
        app::decode_program::collection_page_html({{"CARTE", record}}, 0, words);
    check_markup(page, plain_page);
    return 0;
}
