#pragma once

#include <bitset>
#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace torvelin::card_image {

// The 256 bits of a card's memory; bit 0 is the first bit the card gives out after its reset.
using CardBits = std::bitset<256>;

// What is wrong with the text of a card image, in a few words (no file name).
struct CardImageFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A card image is 256 binary digits, or 64 hexadecimal digits whose most significant bit comes
// first; blanks, tabs and line ends anywhere are ignored, so a saved dump is an image as it is.
CardBits parse_card_image(std::string_view text);

// A card image file that cannot be read or holds no image; the message is one line,
// "card image FILE: FAULT".
struct CardImageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The image in the file; throws CardImageError when the file cannot be read or holds no image.
CardBits read_card_image(const std::filesystem::path& file);

}  // namespace torvelin::card_image
