#pragma once

#include <string>
#include <string_view>

namespace torvelin::app::decode_program {

// Text as the content of an SVG or HTML element or a quoted attribute: its markup characters as
// references. The text is UTF-8 with no control character (a name is made visible first).
std::string markup_text(std::string_view text);

}  // namespace torvelin::app::decode_program
