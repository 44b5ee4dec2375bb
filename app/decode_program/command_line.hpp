#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace torvelin::app::decode_program {

enum class Mode { report, table, compare };
enum class Format { text, json, csv };

struct CommandLine {
    Mode mode = Mode::report;
    Format format = Format::text;
    bool help = false;
    bool version = false;
    std::vector<std::string> files;
};

// A command line that asks for nothing the program can do; its message is one line.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The arguments after the program's name.
CommandLine parse_command_line(std::span<const char* const> arguments);

extern const char* const help_text;

}  // namespace torvelin::app::decode_program
