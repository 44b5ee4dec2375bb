// Any 256 bits decode to a record whose figures stay within what the card can hold: counts within
// their ranges, units left never negative nor above the face value, and a consistent card only
// when every check holds. Two reads of the same bits never differ.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "decode/compare_reads.hpp"
#include "decode/decode_card.hpp"

namespace {

using namespace torvelin::decode;

void require(bool holds) {
    if (!holds) std::abort();
}

void check_contents(const CardRecord& record) {
    const FirstGenerationContents& contents = *record.contents;
    for (const CheckWord& word : contents.check_words) {
        require(word.stored >= 0 && word.stored <= 31);
        require(word.found >= 0 && word.found <= 24);
    }
    const UnitsArea& units = contents.units;
    require(units.ones >= 0 && units.ones <= units_bits.size());
    if (units.used) require(*units.used >= 0 && *units.used == units.ones - test_bit_count);
    if (units.left) {
        require(units.used && contents.face_value.units);
        require(*units.left >= 0 && *units.left <= *contents.face_value.units);
        require(*units.used + *units.left == *contents.face_value.units);
    }
    require(contents.used_up.has_value() == (contents.mark == 0x00 || contents.mark == 0xFF));
    if (record.consistent()) {
        require(contents.check_words_correct() && contents.failed_rules.empty() && units.left);
        require(*contents.used_up == (*units.left == 0));
    }
    for (const RawField& raw : record.raw_fields)
        require(static_cast<int>(raw.bits.size()) ==
                raw.field->bits.size() + raw.field->more_bits.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < card_byte_count) return 0;
    CardBits bits;
    for (std::size_t bit = 0; bit < card_bit_count; ++bit)
        bits[bit] = (data[bit / 8] >> (7 - bit % 8)) & 1;
    const CardRecord record = decode_card(bits);
    require(record.bits == bits);
    require(record.contents.has_value() == (record.kind == CardKind::french_first_generation));
    if (record.contents) check_contents(record);
    require(compare_reads(bits, bits).empty());
    return 0;
}
