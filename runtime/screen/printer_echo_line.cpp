/*
 * Breaks echoed bytes into printer lines, opening the printer on demand.
 */
#include "runtime/screen/printer_echo_line.hpp"

#include "runtime/common/control_bytes.hpp"

namespace torvelin::runtime {

namespace {
constexpr int printer_line_length = 80;
}  // namespace

void PrinterEchoLine::end_line() {
    printer_->write_byte(carriage_return);
    printer_->write_byte(line_feed);
    line_bytes_ = 0;
}

void PrinterEchoLine::write_byte(std::uint8_t byte) {
    if (!printer_) printer_ = open_printer_();
    if (byte == carriage_return) {
        end_line();
        return;
    }
    if (byte >= blank) {
        // The break waits for the 81st byte, so a carriage return straight after 80 bytes gives
        // one line end, not two.
        if (line_bytes_ == printer_line_length) end_line();
        ++line_bytes_;
    }
    printer_->write_byte(byte);
}

}  // namespace torvelin::runtime
