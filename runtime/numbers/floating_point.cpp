#include "runtime/numbers/floating_point.hpp"

#include <cmath>

#include "runtime/common/run_time_error.hpp"

namespace torvelin::runtime {

float single_sum(float a, float b) {
    const float sum = a + b;
    if (std::isinf(sum) || std::isnan(sum)) raise_error(Error::overflow);
    return sum;
}

std::int32_t round_to_integer32(float value) {
    // Register numbers and counters are whole numbers nearly always: those need no rounding.
    if (value > -2147483648.0f && value < 2147483648.0f) {
        const auto whole = static_cast<std::int32_t>(value);
        if (static_cast<float>(whole) == value) return whole;
    }
    if (std::isnan(value)) raise_error(Error::overflow);
    // Worked in double, where every single and every half-integer step near it is exact, so the
    // result does not depend on the host's current rounding direction.
    const double x = value;
    double rounded = std::floor(x);
    const double fraction = x - rounded;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(rounded, 2.0) != 0.0)) rounded += 1.0;
    if (rounded < -2147483648.0 || rounded > 2147483647.0) raise_error(Error::overflow);
    return static_cast<std::int32_t>(rounded);
}

}  // namespace torvelin::runtime
