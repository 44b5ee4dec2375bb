#include "runtime/screen/function_key_line.hpp"

#include <string>

#include "runtime/common/control_bytes.hpp"

namespace torvelin::runtime {

namespace {
constexpr int function_key_row = platform::Frame::height - 1;
constexpr int field_width = 8;
}  // namespace

void FunctionKeyLine::clear(std::uint8_t attribute) {
    for (int column = 0; column < platform::Frame::width; ++column)
        frame_.at(function_key_row, column) = {blank, attribute};
}

// The line is drawn straight into the frame: it is never echoed to the printer, and nothing of
// it reaches a redirected standard output.
void FunctionKeyLine::draw(std::uint8_t attribute) {
    clear(attribute);
    drawn_ = flag_;
    if (!flag_) return;
    for (int field = 0; field < platform::Frame::width / field_width; ++field) {
        const std::string number = std::to_string(field + 1);
        for (std::size_t i = 0; i < number.size(); ++i) {
            frame_.at(function_key_row, field * field_width + static_cast<int>(i)).character =
                static_cast<std::uint8_t>(number[i]);
        }
    }
}

void FunctionKeyLine::take_down(std::uint8_t attribute) {
    if (drawn_) {
        clear(attribute);
        drawn_ = false;
    }
    flag_ = false;
}

}  // namespace torvelin::runtime
