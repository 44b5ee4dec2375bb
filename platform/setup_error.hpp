#pragma once

#include <stdexcept>
#include <string>

namespace torvelin::platform {

// The host cannot be built from its configuration (an environment variable names an unusable
// backend, file or value). Its message is one line naming the variable, the file and the cause;
// the program prints it on standard error and exits with status 2 before its first screen.
struct SetupError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What `build` returns; a SetupError it throws is thrown again as "VARIABLE: CAUSE", so that the
// line names the setting that the part being built was read from.
template <typename Build>
auto naming_variable(const char* variable, Build build) {
    try {
        return build();
    } catch (const SetupError& error) {
        throw SetupError(std::string(variable) + ": " + error.what());
    }
}

}  // namespace torvelin::platform
