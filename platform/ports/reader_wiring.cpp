#include "platform/ports/reader_wiring.hpp"

#include <charconv>
#include <string>

#include "language/words.hpp"
#include "platform/setup_error.hpp"

namespace torvelin::platform {

// Said on standard error, in the user's language.
using language::in_users_language::words;

namespace {

constexpr std::array<std::string_view, reader_signal_count> signal_names = {
    "reset", "clock", "vpp", "power", "data", "present"};

[[noreturn]] void refuse_wiring(std::string_view text, const std::string& cause) {
    throw SetupError("\"" + std::string(text) + "\": " + cause);
}

}  // namespace

std::string_view signal_name(ReaderSignal signal) {
    return signal_names[static_cast<std::size_t>(signal)];
}

ReaderWiring parse_reader_wiring(std::string_view text, const ReaderWiring& defaults,
                                 unsigned line_limit) {
    ReaderWiring wiring = defaults;
    std::array<bool, reader_signal_count> named{};
    std::string_view rest = text;
    while (!text.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        const std::size_t equals = item.find('=');
        const std::string_view name = item.substr(0, equals);
        std::size_t index = 0;
        while (index < reader_signal_count && signal_names[index] != name) ++index;
        if (index == reader_signal_count) {
            refuse_wiring(text, language::fill(words("unknown signal \"{1}\" (reset, clock, "
                                                     "vpp, power, data, present)"),
                                               {name}));
        }
        if (named[index]) refuse_wiring(text, language::fill(words("{1} is named twice"), {name}));
        named[index] = true;
        if (equals == std::string_view::npos)
            refuse_wiring(text, language::fill(words("{1} has no line"), {name}));

        std::string_view value = item.substr(equals + 1);
        // A line moved keeps the level its signal has by default, unless told.
        ReaderLine line{0, defaults.lines[index].active_low};
        const std::size_t colon = value.find(':');
        if (colon != std::string_view::npos) {
            const std::string_view level = value.substr(colon + 1);
            if (level == "low" || level == "high") {
                line.active_low = level == "low";
            } else {
                refuse_wiring(text, language::fill(words("{1}: level \"{2}\" is neither low nor "
                                                         "high"),
                                                   {name, level}));
            }
            value = value.substr(0, colon);
        }
        const auto [end, error] =
            std::from_chars(value.data(), value.data() + value.size(), line.number);
        if (value.empty() || error != std::errc() || end != value.data() + value.size() ||
            line.number >= line_limit) {
            refuse_wiring(text,
                          language::fill(words("{1}: line \"{2}\" is no number from 0 to {3}"),
                                         {name, value, std::to_string(line_limit - 1)}));
        }
        wiring.lines[index] = line;
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    for (std::size_t a = 0; a < reader_signal_count; ++a) {
        for (std::size_t b = a + 1; b < reader_signal_count; ++b) {
            if (wiring.lines[a].number == wiring.lines[b].number) {
                refuse_wiring(text, language::fill(words("{1} and {2} are both on line {3}"),
                                                   {signal_names[a], signal_names[b],
                                                    std::to_string(wiring.lines[a].number)}));
            }
        }
    }
    return wiring;
}

}  // namespace torvelin::platform
