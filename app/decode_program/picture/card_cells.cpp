/*
 * Works out for each of a card's 256 bits what the picture draws there and whether a failing check
 * concerns it. A record with contents goes through three steps on one shared builder: the fixed
 * layout, then the units area as far as its figures are known, then the failures. A kind written
 * later replaces an earlier one, so the order of the first two steps matters, while the failed
 * flag is kept apart and leaves the kind as it was. A record without contents gets only its
 * telling bytes marked.
 */
#include "app/decode_program/picture/card_cells.hpp"

namespace torvelin::app::decode_program {

namespace {

using decode::BitRange;
using decode::FirstGenerationContents;
using decode::Rule;

class CellsBuilder {
public:
    explicit CellsBuilder(CellKind kind) { cells_.fill({kind, false}); }

    // Bits count from 1 as on the card, the array from 0, so bit 256 is index 255. The caller
    // keeps the bit within 1 to 256.
    Cell& at(int bit) { return cells_[static_cast<std::size_t>(bit - 1)]; }
    void set(BitRange range, CellKind kind) {
        // Both ends belong to the range, and a range whose last bit comes before its first marks
        // nothing.
        for (int bit = range.first; bit <= range.last; ++bit) at(bit).kind = kind;
    }
    void fail(BitRange range) {
        for (int bit = range.first; bit <= range.last; ++bit) at(bit).failed = true;
    }
    const CardCells& cells() const { return cells_; }

private:
    CardCells cells_{};
};

void set_layout(CellsBuilder& cells) {
    for (const decode::LayoutField& field : decode::layout_fields()) {
        // A field that is certain is passed over here: its cells stay raw unless a range below or
        // set_units gives them a kind.
        if (!field.certain) {
            const bool fixed = field.more_bits.size() > 0;  // the fixed bits around a count
            cells.set(field.bits, fixed ? CellKind::fixed_bits : CellKind::not_certain);
            cells.set(field.more_bits, fixed ? CellKind::fixed_bits : CellKind::not_certain);
        }
    }
    // From here on the ranges replace whatever kind the loop above gave to the same bits.
    for (const decode::CheckWordLayout& word : decode::check_word_layouts)
        cells.set(word.check_bits, CellKind::check_bits);
    cells.set(decode::family_bits, CellKind::family);
    cells.set(decode::value_code_bits, CellKind::value_code);
    // The range includes its last bit, hence the 1 taken off: ten test bits from bit n end at n +
    // 9.
    cells.set({decode::units_bits.first, decode::units_bits.first + decode::test_bit_count - 1},
              CellKind::test_bit);
    cells.set(decode::used_up_mark_bits, CellKind::used_up_mark);
}

// The units area past the test bits, drawn only as far as the card's figures are known: the
// units used once the 1s are one run, the units left and the cells beyond once the face value
// is known too. What the figures cannot tell stays raw.
void set_units(CellsBuilder& cells, const FirstGenerationContents& contents) {
    const int first_unit = decode::units_bits.first + decode::test_bit_count;
    const std::optional<int>& used = contents.units.used;
    const std::optional<int>& face = contents.face_value.units;
    if (!used) return;
    const int used_end = first_unit + *used;  // the first cell past the units used
    // With no face value both ends coincide, so the smaller of the two below is simply the end of
    // the units used.
    const int face_end = face ? first_unit + *face : used_end;
    for (int bit = first_unit; bit <= decode::units_bits.last; ++bit) {
        // With 30 units used of 50, offsets 0 to 29 are used, 30 to 49 left and the rest past the
        // face value. With 60 used of 50, the used cells stop at offset 49 and the ten 1s after
        // them are drawn as past the face value.
        if (bit < std::min(used_end, face_end))
            cells.at(bit).kind = CellKind::unit_used;
        else if (face && bit < face_end)
            cells.at(bit).kind = CellKind::unit_left;
        else if (face)
            cells.at(bit).kind = CellKind::past_face_value;
    }
}

// Needs a record with contents; card_cells returns before this call when there are none.
void mark_failures(CellsBuilder& cells, const decode::CardRecord& record) {
    const FirstGenerationContents& contents = *record.contents;
    for (const decode::CheckWord& word : contents.check_words) {
        if (word.correct()) continue;
        // A wrong count does not tell which side is wrong, so both the stored count and the bits
        // it counts are marked.
        cells.fail(word.check_bits);
        cells.fail(word.counted_bits);
    }
    if (!contents.face_value.units) cells.fail(decode::value_code_bits);
    const decode::UnitsArea& units = contents.units;
    const int first_unit = decode::units_bits.first + decode::test_bit_count;
    for (const Rule rule : contents.failed_rules) {
        switch (rule) {
            case Rule::units_not_one_run:
                // This rule has to come with both the gap and the stray 1 known, as neither is
                // tested here.
                cells.fail({*units.gap, *units.gap});
                cells.fail({*units.stray_one, *units.stray_one});
                break;
            case Rule::fewer_than_test_bits:
                cells.fail({decode::units_bits.first, first_unit - 1});
                break;
            case Rule::more_than_face_value:
                // The 1s beyond what the face value holds.
                for (int bit = first_unit + *contents.face_value.units;
                     bit <= decode::units_bits.last; ++bit)
                    if (decode::card_bit(record.bits, bit)) cells.at(bit).failed = true;
                break;
            // These three rules all concern the used-up mark, so they flag the same cells.
            case Rule::mark_neither:
            case Rule::used_up_with_units_left:
            case Rule::no_units_left_not_marked:
                cells.fail(decode::used_up_mark_bits);
                break;
        }
    }
}

}  // namespace

CardCells card_cells(const decode::CardRecord& record) {
    CellsBuilder cells(CellKind::raw);
    if (!record.contents) {
        cells.set(decode::byte_bits(2), CellKind::telling_byte);
        if (record.kind == decode::CardKind::french_second_generation)
            cells.set(decode::byte_bits(1), CellKind::telling_byte);
        return cells.cells();
    }
    set_layout(cells);
    set_units(cells, *record.contents);
    mark_failures(cells, record);
    return cells.cells();
}

}  // namespace torvelin::app::decode_program
