#include "runtime/files/file_names.hpp"

#include <string_view>
#include <vector>

#include "runtime/common/run_time_error.hpp"

namespace torvelin::runtime {

namespace {

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

bool is_forbidden(unsigned char c) {
    if (c < 0x20) return true;
    for (char forbidden : std::string_view("\"+,:;<=>[]|"))
        if (c == static_cast<unsigned char>(forbidden)) return true;
    return false;
}

// One typed component under the 8.3 rule: at most 8 characters before the dot (a ninth gets a
// dot inserted before it), at most 3 after it (the rest dropped), one dot only.
Text component_name(std::string_view typed) {
    Text result;
    bool dot_seen = false;
    std::size_t before_dot = 0;
    std::size_t after_dot = 0;
    for (char c : typed) {
        if (is_forbidden(static_cast<unsigned char>(c))) raise_error(Error::bad_file_name);
        if (c == '.') {
            if (dot_seen) raise_error(Error::bad_file_name);
            dot_seen = true;
            result += '.';
            continue;
        }
        if (!dot_seen && before_dot == 8) {
            dot_seen = true;
            result += '.';
        }
        if (!dot_seen) {
            ++before_dot;
            result += upper_case(c);
        } else if (after_dot < 3) {
            ++after_dot;
            result += upper_case(c);
        }
    }
    return result;
}

// A component of the name being built, with the separator written before it. The first
// component follows the root separator instead.
struct Component {
    char separator;
    Text name;
};

Text normalised_name(std::string_view rest, const platform::FileSystem& files) {
    char drive = files.current_drive();
    if (rest.size() >= 2 && rest[1] == ':') {
        drive = upper_case(rest[0]);
        rest.remove_prefix(2);
    }
    char root_separator = '\\';
    std::vector<Component> components;
    if (!rest.empty() && is_separator(rest.front())) {
        // A name from the root needs no current directory, so the drive is not asked for one:
        // a drive that stands for nothing is met by the open instead.
        root_separator = rest.front();
        rest.remove_prefix(1);
    } else {
        const auto directory = files.current_directory(drive);
        if (!directory) raise_error(Error::device_unavailable);
        std::string_view reported = *directory;
        while (!reported.empty()) {
            const std::size_t end = reported.find('\\');
            components.push_back({'\\', Text(reported.substr(0, end))});
            reported.remove_prefix(end == std::string_view::npos ? reported.size() : end + 1);
        }
    }

    // The typed part, component by component. A closing separator stays as typed, and the one
    // after the current directory stays when nothing was typed after it.
    char closing_separator = rest.empty() ? '\\' : 0;
    char separator = '\\';
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\\'), rest.find('/'));
        const std::string_view typed = rest.substr(0, end);
        const bool resolved = typed == "." || typed == "..";
        if (typed == "..") {
            if (components.empty()) raise_error(Error::bad_file_name);
            components.pop_back();
        } else if (!resolved) {
            // Two separators in a row leave an empty component, which is kept: the separators
            // are copied as they were typed, and the host's paths take them as one.
            if (!typed.empty() && typed.front() == '.') raise_error(Error::bad_file_name);
            components.push_back({separator, component_name(typed)});
        }
        if (end == std::string_view::npos) break;
        separator = rest[end];
        rest.remove_prefix(end + 1);
        if (rest.empty() && !resolved) closing_separator = separator;
    }

    Text result{drive, ':', root_separator};
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i > 0) result += components[i].separator;
        result += components[i].name;
    }
    if (closing_separator != 0 && !components.empty()) result += closing_separator;
    if (result.size() > name_buffer_length) raise_error(Error::bad_file_name);
    if (result.find_first_of("*?") != Text::npos) raise_error(Error::bad_file_name);
    return result;
}

}  // namespace

ClassifiedName classify_name(const Text& name, const platform::FileSystem& files) {
    if (const auto word = device_word_of(name)) {
        // Kept as given, so it must fit the name buffer as it stands.
        if (name.size() > name_buffer_length) raise_error(Error::bad_file_name);
        return {word, name};
    }
    return {std::nullopt, normalised_name(name, files)};
}

}  // namespace torvelin::runtime
