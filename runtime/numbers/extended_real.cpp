#include "runtime/numbers/extended_real.hpp"

#include <algorithm>
#include <bit>

namespace torvelin::runtime {

namespace {

constexpr std::uint64_t top_bit = std::uint64_t{1} << 63;

// The largest double plus half a unit in its last place, as (2^54 - 1) x 2^970, normalised to a
// 64-bit significand: every value from here up would round to infinity.
constexpr std::uint64_t double_limit_significand = 0xFFFFFFFFFFFFFC00;
constexpr int double_limit_exponent = 960;

constexpr int double_fraction_bits = 52;
constexpr int double_smallest_ulp_exponent = -1074;

}  // namespace

ExtendedReal extended_from_integer(std::uint64_t value) {
    if (value == 0) return {};
    const int shift = std::countl_zero(value);
    return {value << shift, -shift};
}

ExtendedReal extended_product(ExtendedReal a, ExtendedReal b) {
    if (a.significand == 0 || b.significand == 0) return {};
    // Schoolbook product of 32-bit halves; the middle sum cannot overflow 64 bits.
    const std::uint64_t a_low = a.significand & 0xFFFFFFFF, a_high = a.significand >> 32;
    const std::uint64_t b_low = b.significand & 0xFFFFFFFF, b_high = b.significand >> 32;
    const std::uint64_t low_low = a_low * b_low;
    const std::uint64_t high_low = a_high * b_low;
    const std::uint64_t low_high = a_low * b_high;
    const std::uint64_t middle = (low_low >> 32) + (high_low & 0xFFFFFFFF) + low_high;
    std::uint64_t high = a_high * b_high + (high_low >> 32) + (middle >> 32);
    std::uint64_t low = (middle << 32) | (low_low & 0xFFFFFFFF);
    int exponent = a.exponent + b.exponent + 64;

    // Two normalised significands give a product in [2^126, 2^128): at most one shift.
    if ((high & top_bit) == 0) {
        high = (high << 1) | (low >> 63);
        low <<= 1;
        --exponent;
    }
    if (low > top_bit || (low == top_bit && (high & 1) != 0)) {
        ++high;
        if (high == 0) {
            high = top_bit;
            ++exponent;
        }
    }
    return {high, exponent};
}

std::optional<double> round_to_double(ExtendedReal value) {
    if (value.significand == 0) return 0.0;
    if (value.exponent > double_limit_exponent || (value.exponent == double_limit_exponent &&
                                                   value.significand >= double_limit_significand)) {
        return std::nullopt;
    }
    const int top_exponent = value.exponent + 63;
    const int ulp_exponent =
        std::max(top_exponent - double_fraction_bits, double_smallest_ulp_exponent);
    const std::uint64_t rounded =
        shift_right_to_nearest_even(value.significand, ulp_exponent - value.exponent);
    // The rounded significand carries its leading bit into the exponent field, so a round-up to
    // the next power of two and the step from the subnormals to the normals come out right.
    const auto biased = static_cast<std::uint64_t>(ulp_exponent - double_smallest_ulp_exponent);
    return std::bit_cast<double>((biased << double_fraction_bits) + rounded);
}

std::uint64_t shift_right_to_nearest_even(std::uint64_t value, int shift) {
    if (shift <= 0) return value;
    if (shift > 64) return 0;
    if (shift == 64) return value > top_bit ? 1 : 0;
    const std::uint64_t quotient = value >> shift;
    const std::uint64_t remainder = value & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (remainder > half || (remainder == half && (quotient & 1) != 0)) return quotient + 1;
    return quotient;
}

}  // namespace torvelin::runtime
