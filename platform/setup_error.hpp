#pragma once

#include <stdexcept>

namespace torvelin::platform {

// The host cannot be built from its configuration (an environment variable names an unusable
// backend, file or value). Its message is one line naming the variable, the file and the cause;
// the program prints it on standard error and exits with status 2 before its first screen.
struct SetupError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace torvelin::platform
