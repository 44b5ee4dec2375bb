#include "runtime/numbers/extended_real.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace torvelin::runtime {
namespace {

constexpr std::uint64_t top_bit = std::uint64_t{1} << 63;

TEST(ExtendedReal, ProductRoundsHalfwayCasesToEven) {
    // 3 x 2^62 times (2^63 + 1) and (2^63 + 3): both leave exactly half a unit behind.
    const ExtendedReal three_quarters{3 * (top_bit >> 1), -64};
    EXPECT_EQ(extended_product(three_quarters, {top_bit + 1, -63}),
              (ExtendedReal{3 * (top_bit >> 1) + 2, -64}));
    EXPECT_EQ(extended_product(three_quarters, {top_bit + 3, -63}),
              (ExtendedReal{3 * (top_bit >> 1) + 4, -64}));
    // Just above half a unit goes up, far below it is dropped.
    EXPECT_EQ(extended_product({3 * (top_bit >> 1) + 1, -64}, {top_bit + 1, -63}),
              (ExtendedReal{3 * (top_bit >> 1) + 3, -64}));
    EXPECT_EQ(extended_product({top_bit + 1, 0}, {top_bit + 1, 0}),
              (ExtendedReal{top_bit + 2, 63}));
    EXPECT_EQ(extended_product({~std::uint64_t{0}, 0}, {~std::uint64_t{0}, 0}),
              (ExtendedReal{~std::uint64_t{0} - 1, 64}));
    EXPECT_EQ(extended_product({}, {top_bit, 5}), ExtendedReal{});
}

TEST(ExtendedReal, RoundsToDoubleUpToItsLimit) {
    constexpr double largest = std::numeric_limits<double>::max();
    EXPECT_EQ(round_to_double({0xFFFFFFFFFFFFFBFF, 960}), largest);
    EXPECT_EQ(round_to_double({0xFFFFFFFFFFFFFC00, 960}), std::nullopt);
    EXPECT_EQ(round_to_double({top_bit, 961}), std::nullopt);
    EXPECT_EQ(round_to_double(extended_from_integer(888)), 888.0);
    // 2^53 + 1 is halfway between two doubles and goes to the even one; 2^53 + 3 goes up.
    EXPECT_EQ(round_to_double(extended_from_integer((std::uint64_t{1} << 53) + 1)), 0x1p53);
    EXPECT_EQ(round_to_double(extended_from_integer((std::uint64_t{1} << 53) + 3)), 0x1p53 + 4.0);
}

TEST(ExtendedReal, RoundsToDoubleSubnormalsAndZero) {
    constexpr double smallest = std::numeric_limits<double>::denorm_min();
    EXPECT_EQ(round_to_double({top_bit, -1138}), 0.0);  // 2^-1075, a tie, goes to zero
    EXPECT_EQ(round_to_double({top_bit + 1, -1138}), smallest);
    EXPECT_EQ(round_to_double({top_bit, -1200}), 0.0);
    EXPECT_EQ(round_to_double({top_bit, -1137}), smallest);
    // Half a subnormal step below the smallest normal double rounds up into it.
    EXPECT_EQ(round_to_double({0xFFFFFFFFFFFFF800, -1086}), std::numeric_limits<double>::min());
    EXPECT_EQ(round_to_double({0xFFFFFFFFFFFFF000, -1086}),
              std::numeric_limits<double>::min() - smallest);
}

}  // namespace
}  // namespace torvelin::runtime
