#pragma once

#include <cstdint>

namespace torvelin::runtime {

// The run time's arithmetic: every conversion to an integer rounds to the nearest integer,
// halfway cases to even, and an overflow raises error 6. The errors come from explicit checks,
// never from floating-point traps, and the sums and the conversion to single precision use the
// round-to-nearest mode that every program starts in and that nothing in this one changes: so
// there is no floating-point mode to set at start-up or to set again after an error.

// The single-precision sum; an overflow raises error 6.
float single_sum(float a, float b);

// The nearest integer, halfway cases to even; error 6 when it is outside the 32-bit range.
std::int32_t round_to_integer32(float value);

}  // namespace torvelin::runtime
