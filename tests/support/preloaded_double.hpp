#pragma once

#include <string>

#include "tests/support/program_runs.hpp"

namespace torvelin::testing_support {

// The environment of a run of the program with a double of a driver or library preloaded.
// AddressSanitizer wants its run time loaded first; the double, built with it, may come before.
inline Environment preloading(const std::string& library, Environment settings) {
    settings["LD_PRELOAD"] = library;
    settings["ASAN_OPTIONS"] = "verify_asan_link_order=0";
    return settings;
}

// The lines of `text` that start with one of the prefixes, in order.
inline std::string lines_starting(const std::string& text,
                                  std::initializer_list<const char*> starts) {
    std::string kept;
    std::size_t position = 0;
    while (position < text.size()) {
        std::size_t end = text.find('\n', position);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(position, end - position);
        for (const char* start : starts) {
            if (line.rfind(start, 0) == 0) {
                kept += line;
                break;
            }
        }
        position = end;
    }
    return kept;
}

}  // namespace torvelin::testing_support
