#include "runtime/numbers/power_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

namespace torvelin::runtime {
namespace {

// Just enough unsigned big-integer arithmetic to hold 10^320 times 2^1127 exactly.
class BigInteger {
public:
    explicit BigInteger(std::uint64_t value) {
        limbs_ = {static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32)};
        trim();
    }

    static BigInteger power_of_ten(int power) {
        BigInteger result(1);
        for (int i = 0; i < power; ++i) result.multiply(10);
        return result;
    }

    BigInteger& multiply(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs_) {
            const std::uint64_t product = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
        trim();
        return *this;
    }

    BigInteger& multiply(const BigInteger& other) {
        std::vector<std::uint32_t> product(limbs_.size() + other.limbs_.size(), 0);
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            std::uint64_t carry = 0;
            for (std::size_t j = 0; j < other.limbs_.size(); ++j) {
                const std::uint64_t sum =
                    std::uint64_t{limbs_[i]} * other.limbs_[j] + product[i + j] + carry;
                product[i + j] = static_cast<std::uint32_t>(sum);
                carry = sum >> 32;
            }
            product[i + other.limbs_.size()] = static_cast<std::uint32_t>(carry);
        }
        limbs_ = std::move(product);
        trim();
        return *this;
    }

    BigInteger& shift_left(int bits) {
        for (; bits >= 32; bits -= 32) limbs_.insert(limbs_.begin(), 0);
        if (bits > 0) {
            std::uint32_t carry = 0;
            for (std::uint32_t& limb : limbs_) {
                const std::uint32_t next = limb >> (32 - bits);
                limb = (limb << bits) | carry;
                carry = next;
            }
            if (carry != 0) limbs_.push_back(carry);
        }
        trim();
        return *this;
    }

    // |a - b|
    static BigInteger distance(const BigInteger& a, const BigInteger& b) {
        const bool a_larger = !(a < b);
        const BigInteger& larger = a_larger ? a : b;
        const BigInteger& smaller = a_larger ? b : a;
        BigInteger result = larger;
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < result.limbs_.size(); ++i) {
            std::int64_t difference = std::int64_t{result.limbs_[i]} - borrow -
                                      (i < smaller.limbs_.size() ? smaller.limbs_[i] : 0);
            borrow = difference < 0 ? 1 : 0;
            if (difference < 0) difference += std::int64_t{1} << 32;
            result.limbs_[i] = static_cast<std::uint32_t>(difference);
        }
        result.trim();
        return result;
    }

    friend bool operator<(const BigInteger& a, const BigInteger& b) {
        if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size();
        return std::lexicographical_compare(a.limbs_.rbegin(), a.limbs_.rend(), b.limbs_.rbegin(),
                                            b.limbs_.rend());
    }

private:
    void trim() {
        while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
    }

    std::vector<std::uint32_t> limbs_;  // lowest first
};

// Whether significand x 2^exponent lies within half a unit of its last place of 10^power: with
// P / Q = 10^power, |P - s Q 2^e| <= Q 2^(e-1), both sides multiplied by 2^(1 + max(0, -e)).
bool is_nearest(const ExtendedReal& value, int power) {
    const BigInteger p = BigInteger::power_of_ten(std::max(power, 0));
    const BigInteger q = BigInteger::power_of_ten(std::max(-power, 0));
    const int lift = 1 + std::max(0, -value.exponent);
    BigInteger scaled_power = p;
    scaled_power.shift_left(lift);
    BigInteger scaled_value(value.significand);
    scaled_value.multiply(q).shift_left(value.exponent + lift);
    BigInteger half_unit = q;
    half_unit.shift_left(value.exponent + lift - 1);
    return !(half_unit < BigInteger::distance(scaled_power, scaled_value));
}

TEST(PowerTable, EveryConstantIsTheNearestToItsPowerOfTen) {
    for (const PowerOfTen& entry : power_table()) {
        SCOPED_TRACE("10^" + std::to_string(entry.power));
        EXPECT_NE(entry.value.significand >> 63, 0u) << "not normalised";
        EXPECT_TRUE(is_nearest(entry.value, entry.power));
    }
}

TEST(PowerTable, HoldsEveryMultiplierOfTheOctalDigitsOnce) {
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
