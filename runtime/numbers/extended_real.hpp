#pragma once

#include <cstdint>
#include <optional>

namespace torvelin::runtime {

// The intermediate of a typed decimal number: a 64-bit significand and a binary exponent wide
// enough that no product of the conversion overflows or underflows. Written out rather than taken
// from the host's widest floating type, so that every host gives the same bits.
struct ExtendedReal {
    std::uint64_t significand = 0;  // top bit set, unless the value is zero
    int exponent = 0;               // the value is significand x 2^exponent

    friend bool operator==(const ExtendedReal&, const ExtendedReal&) = default;
};

// The integer, exactly.
ExtendedReal extended_from_integer(std::uint64_t value);

// The exact 128-bit product rounded to 64 significant bits, to nearest, halfway cases to even.
ExtendedReal extended_product(ExtendedReal a, ExtendedReal b);

// The value rounded to double precision, to nearest, halfway cases to even, down to the
// subnormals and zero; nothing when its magnitude is at least the largest double plus half a unit
// in its last place, which is where rounding would give infinity.
std::optional<double> round_to_double(ExtendedReal value);

// value / 2^shift rounded to the nearest integer, halfway cases to even; any shift from 0 up.
std::uint64_t shift_right_to_nearest_even(std::uint64_t value, int shift);

}  // namespace torvelin::runtime
