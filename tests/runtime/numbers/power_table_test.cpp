/*
 * Checks a table of 64-bit rounded powers of ten against exact big-integer arithmetic, so no
 * floating-point error can hide a wrong entry. The tests then compare the table's exponents with
 * the set that splitting a power into octal digits calls for, and check that scaling multiplies by
 * the matching entries in a fixed order.
 */
#include "runtime/numbers/power_table.hpp"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>

namespace torvelin::runtime {
namespace {

mpz_class power_of_ten(int power) {
    mpz_class result;
    mpz_ui_pow_ui(result.get_mpz_t(), 10, static_cast<unsigned long>(power));
    return result;
}

// Passes the significand in two 32-bit halves because unsigned long is only 32 bits wide on some
// platforms and would cut off the upper half.
mpz_class from_significand(std::uint64_t significand) {
    mpz_class result{static_cast<unsigned long>(significand >> 32)};
    result <<= 32;
    result += static_cast<unsigned long>(significand & 0xFFFFFFFFu);
    return result;
}

// Whether significand x 2^exponent lies within half a unit of its last place of 10^power: with
// P / Q = 10^power, |P - s Q 2^e| <= Q 2^(e-1), both sides multiplied by 2^(1 + max(0, -e)).
bool is_nearest(const ExtendedReal& value, int power) {
    const mpz_class p = power_of_ten(std::max(power, 0));
    const mpz_class q = power_of_ten(std::max(-power, 0));
    // The extra one leaves room for half a unit: with exponent -63 lift is 64, the value shifts by
    // 1 and the half unit by 0, so no shift count goes negative.
    const int lift = 1 + std::max(0, -value.exponent);
    const mpz_class scaled_power = p << lift;
    const mpz_class scaled_value = (from_significand(value.significand) * q)
                                   << (value.exponent + lift);
    const mpz_class half_unit = q << (value.exponent + lift - 1);
    return abs(scaled_power - scaled_value) <= half_unit;
}

TEST(PowerTable, EveryConstantIsTheNearestToItsPowerOfTen) {
    for (const PowerOfTen& entry : power_table()) {
        SCOPED_TRACE("10^" + std::to_string(entry.power));
        EXPECT_NE(entry.value.significand >> 63, 0u) << "not normalised";
        EXPECT_TRUE(is_nearest(entry.value, entry.power));
        // The proof is tight: the neighbours one unit in the last place away are not nearest.
        const ExtendedReal above{entry.value.significand + 1, entry.value.exponent};
        const ExtendedReal below{entry.value.significand - 1, entry.value.exponent};
        EXPECT_FALSE(is_nearest(above, entry.power));
        EXPECT_FALSE(is_nearest(below, entry.power));
    }
}

TEST(PowerTable, HoldsEveryMultiplierOfTheOctalDigitsOnce) {
    // A multiset makes a repeated entry fail, which a set would hide. Each sign gives 7 + 7 + 5 =
    // 19 exponents, and 5 x 64 + 7 x 8 + 7 = 383 is the largest power they can build.
    std::multiset<int> expected;
    for (int sign : {1, -1}) {
        for (int position_weight : {1, 8, 64}) {
            for (int digit = 1; digit <= (position_weight == 64 ? 5 : 7); ++digit) {
                expected.insert(sign * digit * position_weight);
            }
        }
    }
    std::multiset<int> held;
    for (const PowerOfTen& entry : power_table()) held.insert(entry.power);
    EXPECT_EQ(held, expected);
}

TEST(PowerTable, ScalingPicksTheMultiplierOfEachDigit) {
    const ExtendedReal one = extended_from_integer(1);
    for (const PowerOfTen& entry : power_table()) {
        SCOPED_TRACE("10^" + std::to_string(entry.power));
        EXPECT_EQ(times_power_of_ten(one, entry.power), entry.value);
    }
    // 10^-346: octal 532, the three multipliers in turn, each product rounded.
    ExtendedReal by_hand = one;
    // 346 = 5 x 64 + 3 x 8 + 2. The lowest digit comes first, and since each product is rounded,
    // another order could end in a different last bit.
    for (int power : {-2, -24, -320}) {
        const auto entry = std::find_if(power_table().begin(), power_table().end(),
                                        [&](const PowerOfTen& e) { return e.power == power; });
        ASSERT_NE(entry, power_table().end());
        by_hand = extended_product(by_hand, entry->value);
    }
    EXPECT_EQ(times_power_of_ten(one, -346), by_hand);
    EXPECT_EQ(times_power_of_ten(one, 0), one);
}

}  // namespace
}  // namespace torvelin::runtime
