#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace torvelin::platform {

// The base addresses at which raw port I/O may reach a parallel port: those of the machine's
// parallel ports (a range that the kernel's list of I/O ranges gives to a parport, holding base to
// base + 2), the PC's standard bases 3BCh, 378h and 278h, and those the operator names. Any other
// port number may belong to another device (the keyboard controller at 64h, whose commands F0h
// to FFh pulse the processor's reset line; the PCI configuration ports at CF8h), which the card
// link's bytes must never reach.
class ParallelBases {
public:
    struct Range {
        std::uint16_t first;
        std::uint16_t last;
    };
    ParallelBases(std::vector<Range> listed, std::vector<std::uint16_t> named)
        : listed_(std::move(listed)), named_(std::move(named)) {}

    bool is_base(std::uint16_t base) const;
    // Whether the port is base, base + 1 or base + 2 of a base above.
    bool reaches(std::uint16_t port) const;
    // "the standard bases 956 (3BCh), 888 (378h), 632 (278h), the parport ranges 0378-037A of
    // /proc/ioports and TORVELIN_DEVPORT_BASES 53264 (D010h)"
    std::string description() const;

private:
    std::vector<Range> listed_;
    std::vector<std::uint16_t> named_;
};

// The parport ranges of a list in the form of /proc/ioports ("  0378-037a : parport0"); a list
// that cannot be read gives none. A reader without the right to see the addresses sees zeros,
// which hold no base.
std::vector<ParallelBases::Range> parport_ranges(const std::filesystem::path& ioports);

// The bases named in TORVELIN_DEVPORT_BASES: port numbers, decimal or 0x hexadecimal, separated
// by commas. Throws SetupError "\"TEXT\" is no ..." for anything else.
std::vector<std::uint16_t> named_bases(std::string_view text);

}  // namespace torvelin::platform
