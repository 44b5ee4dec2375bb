#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "runtime/common/byte_sink.hpp"

namespace torvelin::runtime {

// Opens the first printer for the printer echo; raises the printer device's error (68) when it
// cannot be opened. Called at the first echoed byte only.
using PrinterOpener = std::function<std::unique_ptr<ByteSink>()>;

// What the screen echoes to the printer, with the printer's own line: a carriage return ends the
// line with CR LF, and a line that already holds 80 printed bytes (20h or more) is ended before
// the next one. The printer is opened at the first byte.
class PrinterEchoLine {
public:
    explicit PrinterEchoLine(PrinterOpener open_printer) : open_printer_(std::move(open_printer)) {}

    void write_byte(std::uint8_t byte);

private:
    void end_line();

    PrinterOpener open_printer_;
    std::unique_ptr<ByteSink> printer_;
    int line_bytes_ = 0;  // bytes of 20h or more on the current printer line
};

}  // namespace torvelin::runtime
