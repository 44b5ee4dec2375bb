/*
 * Finds the device word that starts a name and decides whether its open for output may go on.
 * device_word_of matches the name against one table; check_device_open then returns for the
 * screen, the console and a printer with accepted options, and raises an error for the rest.
 * FileService::open_device relies on that, treating what remains after the screen and console as a
 * printer.
 */
#include "runtime/files/device_words.hpp"

#include <array>
#include <utility>

#include "runtime/common/run_time_error.hpp"
#include "runtime/common/text.hpp"

namespace torvelin::runtime {

namespace {

// Spellings must be four upper-case characters, since device_word_of folds only the name's
// letters.
constexpr std::array<std::pair<std::string_view, DeviceWord>, 9> device_words = {{
    {"KYBD", DeviceWord::kybd},
    {"SCRN", DeviceWord::scrn},
    {"CONS", DeviceWord::cons},
    {"COM1", DeviceWord::com1},
    {"COM2", DeviceWord::com2},
    {"LPT1", DeviceWord::lpt1},
    {"LPT2", DeviceWord::lpt2},
    {"LPT3", DeviceWord::lpt3},
    {"PIPE", DeviceWord::pipe},
}};

std::string_view without_blanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// Empty, blanks, or the option word BIN in any letter case (blanks around it allowed).
bool printer_options_accepted(std::string_view text) {
    // Only outer blanks go: " bin " passes, "B IN" has four characters and is refused.
    const std::string_view word = without_blanks(text);
    if (word.empty()) return true;
    if (word.size() != 3) return false;
    return upper_case(word[0]) == 'B' && upper_case(word[1]) == 'I' && upper_case(word[2]) == 'N';
}

// The first field of the serial option list is the speed: empty or digits.
bool serial_speed_accepted(std::string_view text) {
    // Without a comma the whole text is the speed; ",N" gives an empty one, which passes.
    const std::string_view speed = text.substr(0, text.find(','));
    for (char c : speed)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

std::optional<DeviceWord> device_word_of(std::string_view name) {
    // The length test comes first and keeps the reads of name[0] to name[4] in range.
    if (name.size() < 5 || name[4] != ':') return std::nullopt;
    for (const auto& [spelling, word] : device_words) {
        bool same = true;
        for (std::size_t i = 0; i < 4; ++i) same = same && upper_case(name[i]) == spelling[i];
        if (same) return word;
    }
    return std::nullopt;
}

int printer_number(DeviceWord word) {
    switch (word) {
        case DeviceWord::lpt1:
            return 1;
        case DeviceWord::lpt2:
            return 2;
        case DeviceWord::lpt3:
            return 3;
        default:
            return 0;
    }
}

void check_device_open(DeviceWord word, std::string_view text_after_colon) {
    switch (word) {
        case DeviceWord::kybd:
            // raise_error must not return here, or the keyboard would fall into the accepted
            // cases.
            raise_error(Error::bad_file_mode);
        case DeviceWord::scrn:
        case DeviceWord::cons:
            return;
        case DeviceWord::lpt1:
        case DeviceWord::lpt2:
        case DeviceWord::lpt3:
            if (!printer_options_accepted(text_after_colon)) raise_error(Error::bad_file_name);
            return;
        // This host has no serial ports: a port whose options pass is not available.
        case DeviceWord::com1:
        case DeviceWord::com2:
            // The order picks the error: "COM1:fast" raises bad_file_name, "COM1:9600"
            // device_unavailable.
            if (!serial_speed_accepted(text_after_colon)) raise_error(Error::bad_file_name);
            raise_error(Error::device_unavailable);
        case DeviceWord::pipe:
            raise_error(Error::device_unavailable);
    }
}

}  // namespace torvelin::runtime
