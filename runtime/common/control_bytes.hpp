#pragma once

#include <cstdint>

namespace torvelin::runtime {

// The bytes of code page 437 that the screen, the printer echo, the redirected output and the
// reports act on as they write, and the blank they fill with.
inline constexpr std::uint8_t bell = 0x07;
inline constexpr std::uint8_t backspace = 0x08;
inline constexpr std::uint8_t line_feed = 0x0A;
inline constexpr std::uint8_t carriage_return = 0x0D;
inline constexpr std::uint8_t blank = 0x20;

}  // namespace torvelin::runtime
