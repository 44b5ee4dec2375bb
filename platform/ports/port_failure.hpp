#pragma once

#include <stdexcept>

namespace torvelin::platform {

// A port access that the hardware refused in the middle of a run (the device vanished, the port
// could not be claimed, the port log could not be written). It is no run-time error of the
// program: it unwinds past the dialogue to the program's entry. Its message is one line naming
// the device or file and the cause.
struct PortFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace torvelin::platform
