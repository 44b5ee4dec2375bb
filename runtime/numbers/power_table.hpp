#pragma once

#include <span>

#include "runtime/numbers/extended_real.hpp"

namespace torvelin::runtime {

// One multiplier of the decimal scaling: the extended value nearest to 10^power.
struct PowerOfTen {
    int power;
    ExtendedReal value;
};

// Every multiplier: 10^(d x 8^k) and 10^-(d x 8^k) for d = 1..7 at k = 0 and 1, d = 1..5 at k = 2.
std::span<const PowerOfTen> power_table();

// value x 10^scale, for |scale| <= 346: one rounded product per nonzero octal digit d of |scale|,
// from the lowest position k = 0 up to k = 2, by the multiplier of 10^(+-d x 8^k). The order and
// the rounding after each product are part of the result.
ExtendedReal times_power_of_ten(ExtendedReal value, int scale);

}  // namespace torvelin::runtime
