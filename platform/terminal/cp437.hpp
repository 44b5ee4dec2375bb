#pragma once

#include <cstdint>
#include <optional>

namespace torvelin::platform {

// The glyph of a code page 437 byte as a Unicode code point (00h shows as an empty cell).
char32_t cp437_to_unicode(std::uint8_t byte);

// The code page 437 byte that shows the code point, if the code page has it. Code points below
// 80h map to themselves.
std::optional<std::uint8_t> unicode_to_cp437(char32_t code_point);

}  // namespace torvelin::platform
