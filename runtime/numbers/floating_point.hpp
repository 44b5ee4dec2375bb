#pragma once

#include <cstdint>

namespace torvelin::runtime {

// The floating-point mode of the run time: every conversion to an integer rounds to the nearest
// integer, halfway cases to even; an invalid operation or an overflow raises error 6, a division
// by zero error 11. Set at start-up and again after every run-time error.
void set_floating_point_mode();

// The single-precision sum; an overflow raises error 6.
float single_sum(float a, float b);

// The nearest integer, halfway cases to even; error 6 when it is outside the 32-bit range.
std::int32_t round_to_integer32(float value);

}  // namespace torvelin::runtime
