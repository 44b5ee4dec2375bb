#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace torvelin::platform {

// One range of the kernel's list of I/O ranges, /proc/ioports ("  0378-037a : parport0"): its
// ports, its owner's name, and whether it is a leaf (no range listed inside it), as the owner of
// a leaf holds its ports itself where an outer range (a bus window) only passes them on.
struct IoRange {
    std::uint16_t first;
    std::uint16_t last;
    std::string name;
    bool leaf;
};

// The ranges of a list in the form of /proc/ioports; a list that cannot be read gives none. A
// reader without the right to see the addresses sees zeros, which hold no base.
std::vector<IoRange> io_ranges(const std::filesystem::path& ioports);

// The base addresses at which raw port I/O may reach a parallel port: those of the machine's
// parallel ports (the lowest first address of a parportN range of the kernel's list, whose other
// ranges, such as "parport0 (ecr)", are the port's extended registers), the PC's standard bases
// 3BCh, 378h and 278h, and those the operator names. Any other port number may belong to another
// device (the keyboard controller at 64h, whose commands F0h to FFh pulse the processor's reset
// line; the PCI configuration ports at CF8h), which the card link's bytes must never reach.
class ParallelBases {
public:
    // Throws SetupError "BASE: CAUSE" for a named base whose three ports could reach another
    // device: one among the PC's own controllers (0h-FFh), the PCI configuration ports
    // (CF8h-CFFh), or a range that another driver holds in the list.
    ParallelBases(const std::vector<IoRange>& ranges, std::vector<std::uint16_t> named);

    bool is_base(std::uint16_t base) const;
    // "this machine has parport0 at 888 (378h) in /proc/ioports, besides the standard bases 956
    // (3BCh), 888 (378h), 632 (278h) and 53264 (D010h) of TORVELIN_DEVPORT_BASES"
    std::string description() const;

private:
    struct ListedPort {
        std::string name;
        std::uint16_t base;
    };
    std::vector<ListedPort> listed_;
    std::vector<std::uint16_t> named_;
};

// The bases named in TORVELIN_DEVPORT_BASES: port numbers, decimal or 0x hexadecimal, separated
// by commas. Throws SetupError "\"TEXT\" is no ..." for anything else.
std::vector<std::uint16_t> named_bases(std::string_view text);

}  // namespace torvelin::platform
