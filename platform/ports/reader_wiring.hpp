#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace torvelin::platform {

// The six lines between a card reader and the machine that drives it bit by bit. The first four
// the machine drives, the last two it reads.
enum class ReaderSignal { reset, clock, vpp, power, data, present };
inline constexpr std::size_t reader_signal_count = 6;
inline constexpr std::size_t reader_output_count = 4;

std::string_view signal_name(ReaderSignal signal);

// Which line (a pin or line number of the chip) carries a signal, and whether the signal is
// active while that line is low (a present switch that closes to ground, a supply switched by a
// PNP transistor).
struct ReaderLine {
    unsigned number = 0;
    bool active_low = false;

    bool level_for(bool active) const { return active != active_low; }
    bool active_at(bool level) const { return level != active_low; }
};

struct ReaderWiring {
    std::array<ReaderLine, reader_signal_count> lines;

    const ReaderLine& operator[](ReaderSignal signal) const {
        return lines[static_cast<std::size_t>(signal)];
    }
    ReaderLine& operator[](ReaderSignal signal) { return lines[static_cast<std::size_t>(signal)]; }
};

// Reads a wiring such as "reset=17,clock=27,present=25:low" over the defaults: each item names
// a signal, its line number (below `line_limit`) and, after a colon, "low" or "high" for the
// level at which the signal is active (when left out, the level of the default). Signals not named
// keep their default; an empty text is the defaults. Throws SetupError "\"TEXT\": CAUSE" for an
// unknown signal, a signal named twice, a line that is no number or past the limit, an unknown
// level, or two signals on one line.
ReaderWiring parse_reader_wiring(std::string_view text, const ReaderWiring& defaults,
                                 unsigned line_limit);

}  // namespace torvelin::platform
