#include "runtime/numbers/value_conversion.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace torvelin::runtime {
namespace {

using Outcome = Conversion::Outcome;
using Targets = std::vector<TargetType>;

const Targets number{TargetType::single};
const Targets one_text{TargetType::text};
const Targets two_numbers{TargetType::single, TargetType::single};
const Targets two_texts{TargetType::text, TargetType::text};
const Targets number_then_text{TargetType::single, TargetType::text};

struct ConversionCase {
    std::string line;
    Targets targets;
    Conversion expected;
};

ConversionCase gives(std::string line, Targets targets, std::vector<Value> values) {
    return {std::move(line), std::move(targets), {Outcome::fits, std::move(values), 0}};
}
ConversionCase gives(std::string line, float value) {
    return gives(std::move(line), number, {value});
}
// A single given by its bits, so that the sign of zero and the last bit are compared.
ConversionCase gives_bits(std::string line, std::uint32_t bits) {
    return gives(std::move(line), std::bit_cast<float>(bits));
}
ConversionCase gives_text(std::string line, std::string value) {
    return gives(std::move(line), one_text, {Value{Text(std::move(value))}});
}
ConversionCase does_not_fit(std::string line, Targets targets = number) {
    return {std::move(line), std::move(targets), {Outcome::does_not_fit, {}, 0}};
}
ConversionCase raises(std::string line, int error_number, Targets targets = number) {
    return {std::move(line),
            std::move(targets),
            {Outcome::error, {}, static_cast<std::uint16_t>(0x1000 + error_number)}};
}

std::string describe(const Value& value) {
    if (const float* single = std::get_if<float>(&value)) {
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "%.9g (bits %08X)", static_cast<double>(*single),
                      std::bit_cast<std::uint32_t>(*single));
        return buffer;
    }
    return "text \"" + std::get<Text>(value) + "\"";
}

bool same_value(const Value& a, const Value& b) {
    if (a.index() != b.index()) return false;
    if (const float* single = std::get_if<float>(&a)) {
        return std::bit_cast<std::uint32_t>(*single) ==
               std::bit_cast<std::uint32_t>(std::get<float>(b));
    }
    return std::get<Text>(a) == std::get<Text>(b);
}

void check(const std::vector<ConversionCase>& cases) {
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE("line [" + c.line + "]");
        const Conversion actual = convert_line(c.line, c.targets);
        EXPECT_EQ(actual.outcome, c.expected.outcome);
        EXPECT_EQ(actual.message_id, c.expected.message_id);
        ASSERT_EQ(actual.values.size(), c.expected.values.size());
        for (std::size_t i = 0; i < actual.values.size(); ++i) {
            EXPECT_TRUE(same_value(actual.values[i], c.expected.values[i]))
                << "value " << i << ": " << describe(actual.values[i]) << ", expected "
                << describe(c.expected.values[i]);
        }
    }
}

constexpr float largest_single = std::numeric_limits<float>::max();

TEST(ValueConversion, AnswersOfTheDialogue) {
    check({
        // Blank answers give the zero and the empty text.
        gives("", 0.0f),
        gives("  \t\n ", 0.0f),
        gives_text("", ""),
        gives_text("   ", ""),
        // Every spelling of the usual port address.
        gives("888", 888.0f),
        gives("8 8 8", 888.0f),
        gives("888!", 888.0f),
        gives("888#", 888.0f),
        gives("888%", 888.0f),
        gives("888 %", 888.0f),
        gives("+888", 888.0f),
        gives("  888  ", 888.0f),
        gives("888.", 888.0f),
        gives("8.88E2", 888.0f),
        gives("8.88d+2", 888.0f),
        gives("88800e-2", 888.0f),
        gives("- 8 . 8 8 E 2", -888.0f),
        gives("8\r88", 888.0f),
        gives("&H378", 888.0f),
        gives("&h378", 888.0f),
        gives("&O1570", 888.0f),
        gives("&o1570", 888.0f),
        gives("&1570", 888.0f),
        // Numbers with few or no digits.
        gives("1E", 1.0f),
        gives("1E+", 1.0f),
        gives("E5", 0.0f),
        gives(".5", 0.5f),
        gives("-.5", -0.5f),
        gives_bits("-", 0),
        gives_bits(".", 0),
        gives_bits("-0", 0),
        gives_bits("-0.000E7", 0),
        // Separators a one-number question refuses.
        does_not_fit("888,"),
        does_not_fit("8,88"),
        does_not_fit("888h"),
        does_not_fit("0x378"),
        does_not_fit("12abc"),
        does_not_fit("1.5.2"),
        does_not_fit("5-3"),
        does_not_fit("abc"),
        does_not_fit("1EX"),
        does_not_fit("1E5.3"),
        does_not_fit("+-5"),
        does_not_fit("888%%"),
        does_not_fit("&H 378"),
        does_not_fit("&H378 !"),
        does_not_fit("&O8"),
        does_not_fit("&HG"),
    });
}

TEST(ValueConversion, OverflowAndTypeSuffixErrors) {
    check({
        raises("3.5E38", 6),
        raises("1E39", 6),
        raises("-1E39", 6),
        raises("1E400", 6),
        raises("1.7976931348623157E308", 6),
        // The double limit is judged on the 18 kept digits, before the suffix: the first line
        // reaches it, the second stays below it (its 19th and later digits count for nothing) and
        // so meets the "%" first.
        raises("1.79769313486231581E308%", 6),
        raises("1.79769313486231580999E308%", 13),
        // The exponent stops growing instead of wrapping round to a small one.
        raises("1E4294967297", 6),
        gives("3.4028235E38", largest_single),
        gives("-3.4028235E38", -largest_single),
        gives_bits("1E-99999999999", 0),

        raises("1.5%", 13),
        raises("40000%", 13),
        raises("%", 13),
        raises("-%", 13),
        raises("-&H10", 13),  // a sign before "&" makes a decimal number without digits
        raises("1E2%", 13),
        raises("-32769%", 13),
        raises("2147483648&", 13),
        raises("1.0&", 13),
        raises("&H%", 13),
        raises("&H10000%", 13),
        raises("&H80000000&", 13),
        raises("&HFFFFFFFF&", 13),
        gives("-32768%", -32768.0f),
        gives("32767%", 32767.0f),
        gives("&HFFFF%", -1.0f),
        gives("-2147483648&", -2147483648.0f),
        gives("&H-80000000&", -2147483648.0f),
        gives("&H7FFFFFFF&", 2147483648.0f),
        // The suffix is judged before the rounding to single precision.
        raises("1E39%", 13),
        raises("1E400%", 6),
        // The item is converted before its separator is looked at.
        raises("1E39x", 6),
    });
}

TEST(ValueConversion, HexadecimalAndOctalReadings) {
    check({
        gives("&HFFFF", -1.0f), gives("&HFFFF&", 65535.0f), gives("&H8000", -32768.0f),
        gives("&H7FFF", 32767.0f), gives("&H10000", 65536.0f), gives("&HFFFFFFFF", -1.0f),
        gives("&H80000000", -2147483648.0f), gives("&H-1", -1.0f), gives("&H-8000", -32768.0f),
        gives("&H-FFFF", -65535.0f), gives("&HaBc", 2748.0f), gives("&O177777", -1.0f),
        gives("&-17", -15.0f), gives("&H", 0.0f), gives("&O", 0.0f), gives("&", 0.0f),
        gives("&HFFFFFFF", 268435456.0f),  // 268435455 rounded to single
    });
}

TEST(ValueConversion, TextItems) {
    check({
        gives_text("  abc  ", "abc"),
        does_not_fit("  abc , def", one_text),
        gives_text("\"a, b\"", "a, b"),
        gives_text("  \"a, b\"  ", "a, b"),
        gives_text("\"abc  ", "abc  "),
        gives_text("\"\"", ""),
        does_not_fit("\"abc\" x", one_text),
        does_not_fit("\"abc\"\"", one_text),
        gives_text("ab\"c\"", "ab\"c\""),
        gives_text("abc\t", "abc\t"),  // only spaces are trimmed
        gives_text("n", "n"),
        gives_text("N", "N"),
        gives_text("CARTE\x82\x8A", "CARTE\x82\x8A"),
        gives_text(std::string(255, 'x'), std::string(255, 'x')),
    });
}

TEST(ValueConversion, SeveralTargets) {
    check({
        gives("1,", two_numbers, {1.0f, 0.0f}), gives(",", two_numbers, {0.0f, 0.0f}),
        gives(" 1 , 2 ", two_numbers, {1.0f, 2.0f}), gives("&H10,&O10", two_numbers, {16.0f, 8.0f}),
        does_not_fit("1", two_numbers), does_not_fit("", two_numbers),
        does_not_fit("1,2,3", two_numbers), does_not_fit("1 2", two_numbers),
        gives("abc,def", two_texts, {Text("abc"), Text("def")}),
        gives("\"a,b\" , c d ", two_texts, {Text("a,b"), Text("c d")}),
        does_not_fit("\"a,b", two_texts),  // unclosed: the comma is inside the first item
        does_not_fit("\"a\"b,c", two_texts),
        gives("7 , seven", number_then_text, {7.0f, Text("seven")}),
        does_not_fit("seven, 7", number_then_text), raises("1,1E39", 6, two_numbers),
        does_not_fit("1x,1E39", two_numbers),  // the unfit first item ends the conversion
    });
}

// Lines where a shortcut (a correctly rounded single, a correctly rounded double, all digits
// taken into account) gives another single than the 18-digit, 64-bit, double, single path.
TEST(ValueConversion, RoundingThroughEveryIntermediate) {
    check({
        // Near 1 + 2^-24, the halfway point between 1 and the next single: a typed value a little
        // above it rounds to the halfway double first, which then goes to the even single.
        gives_bits("1.0000000596046448", 0x3F800000),
        gives_bits("1.0000000596046449", 0x3F800001),
        gives_bits("1.000000059604644775390625", 0x3F800000),
        gives_bits("1.00000017881393432617187500", 0x3F800002),
        // Digits after the 18th significant one count for nothing but their place.
        gives_bits("1.0000000596046447753906250001", 0x3F800000),
        gives_bits("16777217.000000001", 0x4B800000),
        gives_bits("16777217", 0x4B800000),
        gives_bits("16777219", 0x4B800002),
        gives("0.1", 0.1f),
        // Long runs of zeros moved back by a large exponent.
        gives("1" + std::string(250, '0') + "E-240", 1e10f),
        gives("0." + std::string(200, '0') + "1E210", 1e9f),
        raises("1" + std::string(250, '0') + "E100", 6),
        gives(std::string(250, '3') + "E-230", 3.33333333e19f),  // a whole line: 255 bytes
        gives(std::string(40, '9') + "E-40", 1.0f),
        gives(std::string(200, '0') + "1", 1.0f),
        // Here the 64-bit intermediate, rounded after each multiplier, falls on the other side of
        // a double halfway point than the typed value does.
        gives_bits("8.36087817243658879E+20", 0x62354C32),
        gives_bits("2.69657655735500184E-4", 0x398D60D6),
        gives_bits("5.96274638553495540E-8", 0x33800C8C),
        gives_bits("9.64142341148105300E+37", 0x7E91116A),
        gives_bits("9.92182371172865205E-41", 0x00011494),
        // ... and where multiplying from the highest octal digit down would give another single.
        gives_bits("6.69028260745108171E-3", 0x3BDB3A29),
        gives_bits("7.46005365255633362E+30", 0x72BC5178),
        gives_bits("8.99992031911411905E-27", 0x14324304),
        // At the top of single precision: the double of the first line is the halfway point
        // between the largest single and 2^128, and a tie goes up.
        raises("3.40282356779733661E38", 6),
        raises("3.4028235677973366E38", 6),
        gives("3.4028235677973362E38", largest_single),
        // Subnormals and zero, without error; the sign stays on a vanished negative number.
        gives_bits("1.4E-45", 0x00000001),
        gives_bits("7.0064923216240854E-46", 0x00000000),
        gives_bits("7.0064923216240862E-46", 0x00000001),
        gives_bits("1.1754942E-38", 0x007FFFFF),
        gives_bits("1.17549435E-38", 0x00800000),
        gives_bits("1E-50", 0x00000000),
        gives_bits("-1E-50", 0x80000000),
    });
}

}  // namespace
}  // namespace torvelin::runtime
