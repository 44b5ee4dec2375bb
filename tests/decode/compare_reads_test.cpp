// Two reads of one card, bit by bit: where they differ, where that is in the dump, and which
// field and check word the bit belongs to.
#include "decode/compare_reads.hpp"

#include <gtest/gtest.h>

#include "tests/support/card_images.hpp"

namespace torvelin::decode {
namespace {

using testing_support::flipped;
using testing_support::published_card;

TEST(CompareReads, EqualReadsHaveNoDifference) {
    EXPECT_TRUE(compare_reads(published_card, published_card).empty());
}

TEST(CompareReads, OneBitApartGivesItsPlaceAndField) {
    struct Case {
        int bit;
        DumpPlace place;
        std::string_view field;
        // 0 where no check word counts the bit, which includes the check bits themselves, such as
        // bit 4.
        int counted_by_word;
    } const cases[] = {
        {1, {1, 1, 1}, "fixed bits of check byte 1", 0},
        {4, {1, 1, 4}, "check bits of word 1", 0},
        {12, {1, 3, 4}, "family", 1},
        {45, {2, 4, 1}, "serial number digits", 2},
        {96, {3, 8, 4}, "value code", 3},
        {106, {4, 3, 2}, "test bits", 0},
        {200, {7, 2, 4}, "units", 0},
        {256, {8, 8, 4}, "used-up mark", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("bit " + std::to_string(c.bit));
        const std::vector<BitDifference> differences =
            compare_reads(published_card, flipped(published_card, c.bit));
        // Has to stop the test on failure, since the next line indexes the first element.
        ASSERT_EQ(differences.size(), 1u);
        const BitDifference& difference = differences[0];
        EXPECT_EQ(difference.bit, c.bit);
        EXPECT_EQ(difference.place.line, c.place.line);
        EXPECT_EQ(difference.place.group, c.place.group);
        EXPECT_EQ(difference.place.position, c.place.position);
        // Flipping changes only the second argument, so this fails if the two reads are swapped in
        // the result.
        EXPECT_EQ(difference.first_read, card_bit(published_card, c.bit));
        EXPECT_EQ(difference.field->name, c.field);
        EXPECT_EQ(difference.counted_by_word, c.counted_by_word);
    }
}

TEST(CompareReads, DifferencesComeInReadingOrder) {
    // Flipped in the order 250, 3, 97, which is neither ascending nor descending, so the expected
    // 3, 97, 250 cannot come from the order of the flips.
    const std::vector<BitDifference> differences =
        compare_reads(published_card, flipped(flipped(flipped(published_card, 250), 3), 97));
    ASSERT_EQ(differences.size(), 3u);
    EXPECT_EQ(differences[0].bit, 3);
    EXPECT_EQ(differences[1].bit, 97);
    EXPECT_EQ(differences[2].bit, 250);
}

}  // namespace
}  // namespace torvelin::decode
