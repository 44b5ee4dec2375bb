#include "platform/terminal/cp437.hpp"

#include <gtest/gtest.h>

namespace torvelin::platform {
namespace {

TEST(Cp437, FrenchLettersOfTheDialogueRoundTrip) {
    struct Case {
        std::uint8_t byte;
        char32_t glyph;
    };
    for (auto [byte, glyph] : {Case{0x82, U'é'}, Case{0x8A, U'è'}, Case{0x85, U'à'},
                               Case{0x08, U'◘'}, Case{0x1B, U'←'}, Case{0x01, U'☺'}}) {
        EXPECT_EQ(cp437_to_unicode(byte), glyph);
        if (byte >= 0x80) {
            EXPECT_EQ(unicode_to_cp437(glyph), byte);
        }
    }
    EXPECT_EQ(unicode_to_cp437(U'€'), std::nullopt);
}

TEST(Cp437, EveryUpperByteIsFoundAgainFromItsGlyph) {
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(static_cast<std::uint8_t>(byte))), byte);
    }
}

}  // namespace
}  // namespace torvelin::platform
