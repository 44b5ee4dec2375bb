#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "language/words.hpp"

namespace torvelin::app::decode_program {

enum class Mode { report, table, compare, page };
enum class Format { text, json, csv, svg };

struct CommandLine {
    Mode mode = Mode::report;
    Format format = Format::text;
    bool help = false;
    bool version = false;
    std::vector<std::string> files;
    // With --svg, the directory that takes one NAME.svg per card; empty for standard output.
    std::string output_directory;
};

// A command line that asks for nothing the program can do; its message is one line.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The arguments after the program's name; a usage error is said in the user's language.
CommandLine parse_command_line(std::span<const char* const> arguments);

// What --help prints.
const char* help_text(language::Words words);

}  // namespace torvelin::app::decode_program
