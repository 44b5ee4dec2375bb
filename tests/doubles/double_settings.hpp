#pragma once

// The syntax that every preloaded double's setting shares: entries separated by ';', each a name
// followed by options after commas, an option being KEY or KEY=VALUE. Header-only and
// file-local, since each double is a library of its own.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace torvelin::doubles {
namespace {

struct SettingOption {
    std::string key;
    std::string value;  // empty for a bare KEY
};

struct SettingEntry {
    std::string name;
    std::vector<SettingOption> options;
};

// The parts of `text` between separators; empty ones are left out.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The entries of the setting in the variable; none when it is unset.
[[maybe_unused]] std::vector<SettingEntry> setting_entries(const char* variable) {
    std::vector<SettingEntry> entries;
    const char* setting = std::getenv(variable);
    for (const std::string& text : split(setting != nullptr ? setting : "", ';')) {
        std::vector<std::string> items = split(text, ',');
        if (items.empty()) continue;
        SettingEntry entry{std::move(items[0]), {}};
        for (std::size_t i = 1; i < items.size(); ++i) {
            const std::size_t equals = items[i].find('=');
            entry.options.push_back(
                {items[i].substr(0, equals),
                 equals == std::string::npos ? std::string() : items[i].substr(equals + 1)});
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The errno of a refusal option (ENOENT, EACCES, ENODEV). Another name stops the run, so that a
// mistyped setting cannot pass for a refusal.
[[maybe_unused]] int errno_named(const std::string& name) {
    if (name == "ENOENT") return ENOENT;
    if (name == "EACCES") return EACCES;
    if (name == "ENODEV") return ENODEV;
    std::fprintf(stderr, "double: unknown errno %s\n", name.c_str());
    std::abort();
}

}  // namespace
}  // namespace torvelin::doubles
