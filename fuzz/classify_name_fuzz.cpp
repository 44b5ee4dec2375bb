// Any name of up to 255 bytes is either a device name, kept as given, or a normalised name that
// obeys every rule of a normalised name, or it raises 64 or 68. Nothing else may happen.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/host/host_files.hpp"
#include "runtime/common/run_time_error.hpp"
#include "runtime/files/file_names.hpp"

namespace {

using torvelin::runtime::Text;

void require(bool condition) {
    if (!condition) std::abort();
}

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

void check_normalised(const Text& name) {
    require(name.size() >= 3 && name.size() <= torvelin::runtime::name_buffer_length);
    // A name from the root keeps whatever stood before its colon, upper-cased: only the open
    // finds out whether that is a drive.
    require(!(name[0] >= 'a' && name[0] <= 'z') && name[0] != '*' && name[0] != '?');
    require(name[1] == ':' && is_separator(name[2]));
    std::string_view rest(name);
    rest.remove_prefix(3);
    for (char c : rest) {
        const auto byte = static_cast<unsigned char>(c);
        require(byte >= 0x20 && !(c >= 'a' && c <= 'z'));
        require(std::string_view("\"+,:;<=>[]|*?").find(c) == std::string_view::npos);
    }
    // Every component is 8.3 with at most one dot, and none starts with a dot (drive C's current
    // directory below, CARTES, obeys that too).
    while (!rest.empty()) {
        std::size_t end = 0;
        while (end < rest.size() && !is_separator(rest[end])) ++end;
        const std::string_view component = rest.substr(0, end);
        // Two separators in a row leave an empty component, kept as typed.
        require(component.empty() || component.front() != '.');
        const std::size_t dot = component.find('.');
        require(std::min(dot, component.size()) <= 8);
        if (dot != std::string_view::npos) {
            require(component.find('.', dot + 1) == std::string_view::npos);
            require(component.size() - dot - 1 <= 3);
        }
        rest.remove_prefix(std::min(rest.size(), end + 1));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 255) return 0;
    static const torvelin::platform::HostFiles files = [] {
        torvelin::platform::HostFilesSettings settings;
        settings.drives['C' - 'A'] = torvelin::platform::HostDrive{"/", "CARTES"};
        settings.drives[0] = torvelin::platform::HostDrive{"/", ""};
        return torvelin::platform::HostFiles(settings);
    }();
    const Text name(reinterpret_cast<const char*>(data), size);
    try {
        const auto classified = torvelin::runtime::classify_name(name, files);
        if (classified.device) {
            require(classified.name == name && name.size() <= 129);
            require(torvelin::runtime::device_word_of(name) == classified.device);
        } else {
            check_normalised(classified.name);
        }
    } catch (const torvelin::runtime::RunTimeError& error) {
        require(error.message_id ==
                    torvelin::runtime::error_message_id(torvelin::runtime::Error::bad_file_name) ||
                error.message_id == torvelin::runtime::error_message_id(
                                        torvelin::runtime::Error::device_unavailable));
    }
    return 0;
}
