#pragma once

#include <memory>

#include "platform/host/file_system.hpp"
#include "runtime/common/byte_sink.hpp"

namespace torvelin::runtime {

// The first printer as the screen's printer echo reaches it: the printer device of LPT1, one
// byte at a time. Raises 68 when the printer cannot be opened; a failed write raises the
// device's error.
std::unique_ptr<ByteSink> open_printer_echo(platform::FileSystem& files);

}  // namespace torvelin::runtime
