#pragma once

// The command line of torvelin. The dialogue itself reads none: with no argument it starts as it
// always has; --help and --version answer and end the program, and any other argument is refused,
// all before the first screen is drawn.

#include <optional>
#include <span>

namespace torvelin::app {

// The exit status when the arguments end the program without the dialogue, or nothing when the
// dialogue is to run. Answers go to standard output, a usage error to standard error.
std::optional<int> answer_command_line(std::span<const char* const> arguments);

}  // namespace torvelin::app
