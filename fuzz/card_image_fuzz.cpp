// Any text given as a card image is either 256 bits or one fault, never a crash or a read past
// its end; an accepted image gives the same bits once spacing is changed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "card_image/card_image.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const torvelin::card_image::CardBits bits = torvelin::card_image::parse_card_image(text);
        std::string respaced;
        for (const char c : text) {
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') respaced += c;
            respaced += "\r\n";
        }
        if (torvelin::card_image::parse_card_image(respaced) != bits) std::abort();
    } catch (const torvelin::card_image::CardImageFault&) {
    }
    return 0;
}
