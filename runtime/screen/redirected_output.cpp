#include "runtime/screen/redirected_output.hpp"

#include "runtime/common/control_bytes.hpp"

namespace torvelin::runtime {

// A dropped 00h still counts as a printed column, like every byte that is not a line end or a
// tab.
void RedirectedOutput::write_byte(std::uint8_t byte) {
    if (byte == carriage_return || byte == line_feed) {
        handles_.write_output_byte(carriage_return);
        handles_.write_output_byte(line_feed);
    } else if (byte != 0x00) {
        handles_.write_output_byte(byte);
    }
    if (byte >= 0x0A && byte <= 0x0D) {
        column_ = 1;
    } else if (byte == 0x09) {
        column_ = (column_ - 1) / 8 * 8 + 9;
    } else {
        ++column_;
    }
}

}  // namespace torvelin::runtime
