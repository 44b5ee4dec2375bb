// What each cell of a card's picture stands for, and which cells a failing check marks, on cards
// built to show each case.
#include "app/decode_program/picture/card_cells.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decode/decode_card.hpp"
#include "tests/support/card_images.hpp"

namespace torvelin::app::decode_program {
namespace {

using testing_support::card_from_hex;
using testing_support::flipped;
using testing_support::fresh_card;
using testing_support::published_card;
using testing_support::with_bits;

struct Expected {
    int bit;
    CellKind kind;
    bool failed;
};

void expect_cells(const decode::CardBits& bits, const std::vector<Expected>& expected) {
    const CardCells cells = card_cells(decode::decode_card(bits));
    for (const Expected& e : expected) {
        SCOPED_TRACE("bit " + std::to_string(e.bit));
        EXPECT_EQ(cells[static_cast<std::size_t>(e.bit - 1)].kind, e.kind);
        EXPECT_EQ(cells[static_cast<std::size_t>(e.bit - 1)].failed, e.failed);
    }
}

TEST(CardCells, SoundCardsShowEveryFieldAndTheirUnitsUsedAndLeft) {
    // The published card: 50 units, all used; the fresh one: 120 units, none used.
    expect_cells(published_card, {
                                     {1, CellKind::fixed_bits, false},
                                     {2, CellKind::check_bits, false},
                                     {8, CellKind::fixed_bits, false},
                                     {9, CellKind::family, false},
                                     {17, CellKind::not_certain, false},
                                     {81, CellKind::not_certain, false},
                                     {96, CellKind::value_code, false},
                                     {97, CellKind::test_bit, false},
                                     {106, CellKind::test_bit, false},
                                     {107, CellKind::unit_used, false},
                                     {156, CellKind::unit_used, false},
                                     {157, CellKind::past_face_value, false},
                                     {248, CellKind::past_face_value, false},
                                     {249, CellKind::used_up_mark, false},
                                 });
    expect_cells(fresh_card, {
                                 {107, CellKind::unit_left, false},
                                 {226, CellKind::unit_left, false},
                                 {227, CellKind::past_face_value, false},
                             });
}

TEST(CardCells, FailingChecksMarkTheCellsTheyConcern) {
    // A bit of word 1 read wrongly: its check bits and its counted bits, and nothing of word 2.
    expect_cells(flipped(published_card, 20), {
                                                  {1, CellKind::fixed_bits, false},
                                                  {2, CellKind::check_bits, true},
                                                  {7, CellKind::fixed_bits, false},
                                                  {9, CellKind::family, true},
                                                  {32, CellKind::not_certain, true},
                                                  {34, CellKind::check_bits, false},
                                              });
    // A 1 after a 0 in the units area: the area cannot be counted, so it stays raw, and the gap
    // and the stray 1 are marked.
    expect_cells(with_bits(fresh_card, 180, 180, true), {
                                                            {106, CellKind::test_bit, false},
                                                            {107, CellKind::raw, true},
                                                            {108, CellKind::raw, false},
                                                            {180, CellKind::raw, true},
                                                        });
    // One unit more than the 50 of the face value: that 1 is past the face value, and marked.
    expect_cells(with_bits(published_card, 157, 157, true),
                 {
                     {156, CellKind::unit_used, false},
                     {157, CellKind::past_face_value, true},
                     {158, CellKind::past_face_value, false},
                     {249, CellKind::used_up_mark, false},
                 });
    // The mark of a used-up card on one with units left; a mark that is neither 00h nor FFh.
    expect_cells(with_bits(fresh_card, 249, 256, true), {
                                                            {107, CellKind::unit_left, false},
                                                            {249, CellKind::used_up_mark, true},
                                                            {256, CellKind::used_up_mark, true},
                                                        });
    expect_cells(with_bits(fresh_card, 256, 256, true), {{249, CellKind::used_up_mark, true}});
    // Fewer than the 10 test bits: those bits are marked.
    expect_cells(with_bits(fresh_card, 106, 106, false), {{97, CellKind::test_bit, true}});
}

TEST(CardCells, UnitsLeftStayRawWhenTheFaceValueIsNotKnown) {
    // Value code 05h, only said to be 40 units: the units used are known, what is left is not.
    const decode::CardBits said_40 =
        with_bits(with_bits(with_bits(published_card, 89, 96, false), 94, 94, true), 96, 96, true);
    expect_cells(said_40, {
                              {89, CellKind::value_code, true},
                              {107, CellKind::unit_used, false},
                              {156, CellKind::unit_used, false},
                              {157, CellKind::raw, false},
                          });
}

TEST(CardCells, AnotherKindShowsItsCellsRawWithTheByteThatTells) {
    const decode::CardBits abroad =
        card_from_hex("CB839404 CF241018 CF811006 FFFFFFFF FFFFFFF0 00000000 00000000 000000FF");
    expect_cells(abroad, {
                             {1, CellKind::raw, false},
                             {9, CellKind::telling_byte, false},
                             {16, CellKind::telling_byte, false},
                             {17, CellKind::raw, false},
                             {107, CellKind::raw, false},
                             {249, CellKind::raw, false},
                         });
    const decode::CardBits second_generation =
        card_from_hex("81400000 00000000 00000000 00000000 00000000 00000000 00000000 00000000");
    expect_cells(second_generation,
                 {{1, CellKind::telling_byte, false}, {16, CellKind::telling_byte, false}});
}

}  // namespace
}  // namespace torvelin::app::decode_program
