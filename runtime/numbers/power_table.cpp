#include "runtime/numbers/power_table.hpp"

#include <array>
#include <cstdlib>

namespace torvelin::runtime {

namespace {

constexpr int digits_per_position = 7;
constexpr int positive_entries = 19;

// Laid out by sign, then position k, then digit d, so that a multiplier is found by index. Every
// constant is the 64-bit-significand value nearest to its power of ten; the powers from 10^1 to
// 10^24 are exact.
constexpr std::array<PowerOfTen, std::size_t{2} * positive_entries> table{{
    {1, {0xA000000000000000, -60}},     {2, {0xC800000000000000, -57}},
    {3, {0xFA00000000000000, -54}},     {4, {0x9C40000000000000, -50}},
    {5, {0xC350000000000000, -47}},     {6, {0xF424000000000000, -44}},
    {7, {0x9896800000000000, -40}},     {8, {0xBEBC200000000000, -37}},
    {16, {0x8E1BC9BF04000000, -10}},    {24, {0xD3C21BCECCEDA100, 16}},
    {32, {0x9DC5ADA82B70B59E, 43}},     {40, {0xEB194F8E1AE525FD, 69}},
    {48, {0xAF298D050E4395D7, 96}},     {56, {0x82818F1281ED44A0, 123}},
    {64, {0xC2781F49FFCFA6D5, 149}},    {128, {0x93BA47C980E98CE0, 362}},
    {192, {0xE070F78D3927556B, 574}},   {256, {0xAA7EEBFB9DF9DE8E, 787}},
    {320, {0x81842F29F2CCE376, 1000}},  {-1, {0xCCCCCCCCCCCCCCCD, -67}},
    {-2, {0xA3D70A3D70A3D70A, -70}},    {-3, {0x83126E978D4FDF3B, -73}},
    {-4, {0xD1B71758E219652C, -77}},    {-5, {0xA7C5AC471B478423, -80}},
    {-6, {0x8637BD05AF6C69B6, -83}},    {-7, {0xD6BF94D5E57A42BC, -87}},
    {-8, {0xABCC77118461CEFD, -90}},    {-16, {0xE69594BEC44DE15B, -117}},
    {-24, {0x9ABE14CD44753B53, -143}},  {-32, {0xCFB11EAD453994BA, -170}},
    {-40, {0x8B61313BBABCE2C6, -196}},  {-48, {0xBB127C53B17EC159, -223}},
    {-56, {0xFB158592BE068D2F, -250}},  {-64, {0xA87FEA27A539E9A5, -276}},
    {-128, {0xDDD0467C64BCE4A1, -489}}, {-192, {0x91FF83775423CC06, -701}},
    {-256, {0xC0314325637A193A, -914}}, {-320, {0xFD00B897478238D1, -1127}},
}};

}  // namespace

std::span<const PowerOfTen> power_table() {
    return table;
}

ExtendedReal times_power_of_ten(ExtendedReal value, int scale) {
    const std::size_t base = scale < 0 ? positive_entries : 0;
    unsigned magnitude = static_cast<unsigned>(std::abs(scale));
    for (int position = 0; position < 3 && magnitude != 0; ++position, magnitude >>= 3) {
        const unsigned digit = magnitude & 7;
        if (digit == 0) continue;
        value = extended_product(
            value,
            table[base + static_cast<std::size_t>(position * digits_per_position) + digit - 1]
                .value);
    }
    return value;
}

}  // namespace torvelin::runtime
