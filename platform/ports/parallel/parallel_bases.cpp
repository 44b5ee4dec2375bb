/*
 * Decides which port numbers count as parallel port bases, from the kernel's list of I/O ranges
 * and the operator's own list. io_ranges() and named_bases() parse these two texts into the
 * vectors that the ParallelBases constructor takes. The constructor reduces the ranges to one base
 * per parportN and throws if a named base could touch another device, so is_base() and
 * description() work on lists that no longer change.
 */
#include "platform/ports/parallel/parallel_bases.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>

#include "language/words.hpp"
#include "platform/ports/parallel/port_address_text.hpp"
#include "platform/setup_error.hpp"

namespace torvelin::platform {

// Said on standard error, in the user's language.
using language::in_users_language::words;

namespace {

constexpr std::uint16_t standard_bases[] = {0x3BC, 0x378, 0x278};
// The status and control registers of a base must be port numbers too.
constexpr unsigned last_base = 0xFFFD;

// Port ranges that no parallel port ever has: the PC's own controllers (DMA, interrupts, timer,
// keyboard, real-time clock) and the PCI configuration ports.
struct Reserved {
    // Both ends are part of the range.
    unsigned first;
    unsigned last;
    const char* what;
};
constexpr Reserved reserved_ranges[] = {
    {0x0000, 0x00FF, language::to_be_said("lies among the PC's own controllers (0h-FFh)")},
    {0x0CF8, 0x0CFF, language::to_be_said("reaches the PCI configuration ports (CF8h-CFFh)")},
};

// "parport0", not "parport0 (ecr)": the name of a port's main ranges.
bool is_port_name(std::string_view name) {
    // The size test refuses a bare "parport", for which the digit check over nothing would hold.
    constexpr std::string_view prefix = "parport";
    return name.size() > prefix.size() && name.starts_with(prefix) &&
           std::all_of(name.begin() + prefix.size(), name.end(),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
}

// A bus window ("PCI Bus 0000:02") or a PCI device's own range ("0000:03:00.0") passes its ports
// on to the driver that takes them; only a driver's range holds them.
bool is_driver_name(std::string_view name) {
    if (name.starts_with("PCI Bus")) return false;
    // The address must fill the whole name: "0000:03:00.0" gives four numbers and a length of 12,
    // its full size, so it is no driver. %n is not counted among the four, and length is looked at
    // only once all four were read.
    unsigned domain = 0;
    unsigned bus = 0;
    unsigned slot = 0;
    unsigned function = 0;
    int length = 0;
    const std::string text(name);
    return !(std::sscanf(text.c_str(), "%x:%x:%x.%x%n", &domain, &bus, &slot, &function, &length) ==
                 4 &&
             static_cast<std::size_t>(length) == text.size());
}

std::string range_text(const IoRange& range) {
    // Two 16-bit numbers take at most four digits each, so the text needs ten bytes with its dash
    // and final zero.
    char text[16];
    std::snprintf(text, sizeof text, "%04X-%04X", unsigned{range.first}, unsigned{range.last});
    return text;
}

// Why a named base may not be driven, or empty when it may.
std::string refusal(std::uint16_t base, const std::vector<IoRange>& ranges) {
    // All three registers count, not just the base: CF6h is refused because its control register
    // is CF8h, while CF5h ends at CF7h and passes this check. The sum is unsigned, so a base near
    // FFFFh does not wrap round to low ports.
    const unsigned last = base + 2u;
    for (const Reserved& reserved : reserved_ranges) {
        if (base <= reserved.last && last >= reserved.first) return words(reserved.what);
    }
    for (const IoRange& range : ranges) {
        // A parport range counts as held too. With parport0 at 0378-037A as a leaf, naming 379h is
        // refused, since it would put the data register on that port's status register.
        if (range.leaf && is_driver_name(range.name) && base <= range.last && last >= range.first)
            return language::fill(words("is held by {1} ({2} in /proc/ioports)"),
                                  {range.name, range_text(range)});
    }
    return {};
}

}  // namespace

// Works in a fixed order: gather the lowest address of each port name, drop ports without three
// registers there, then check the named bases against what is left. Throwing from here means that
// no object exists with a refused base.
ParallelBases::ParallelBases(const std::vector<IoRange>& ranges, std::vector<std::uint16_t> named)
    : named_(std::move(named)) {
    for (const IoRange& range : ranges) {
        if (!is_port_name(range.name)) continue;
        const auto port = std::find_if(listed_.begin(), listed_.end(),
                                       [&](const ListedPort& p) { return p.name == range.name; });
        if (port == listed_.end()) {
            listed_.push_back({range.name, range.first});
        } else {
            // One name may own several ranges in any order; 037B-037F and 0378-037A, both of
            // parport0, give base 378h.
            port->base = std::min(port->base, range.first);
        }
    }
    // A port that lists no registers of its own (zeros, for a reader without the right to see
    // them) has no base here.
    std::erase_if(listed_, [&](const ListedPort& port) {
        // Judged only now that each base is final. The range starting at the base must itself hold
        // base to base+2: 0378-037A does, 0000-0000 does not.
        return std::none_of(ranges.begin(), ranges.end(), [&](const IoRange& range) {
            return range.name == port.name && range.first == port.base &&
                   range.last >= port.base + 2u;
        });
    });
    for (const std::uint16_t base : named_) {
        // A listed port's base skips refusal(), which would otherwise find it held by the port's
        // own parportN range.
        if (std::any_of(listed_.begin(), listed_.end(),
                        [base](const ListedPort& port) { return port.base == base; }))
            continue;
        if (const std::string why = refusal(base, ranges); !why.empty())
            throw SetupError(language::fill(words("{1} {2}, never a parallel port"),
                                            {port_address_text(base), why}));
    }
}

// Matches whole base addresses, not ranges: when 378h is a base, 379h is still none unless it is
// itself listed, or named and accepted.
bool ParallelBases::is_base(std::uint16_t base) const {
    return std::find(std::begin(standard_bases), std::end(standard_bases), base) !=
               std::end(standard_bases) ||
           std::find(named_.begin(), named_.end(), base) != named_.end() ||
           std::any_of(listed_.begin(), listed_.end(),
                       [base](const ListedPort& port) { return port.base == base; });
}

std::string ParallelBases::description() const {
    std::string standard = words("the standard bases");
    for (const std::uint16_t base : standard_bases) {
        standard += (base == standard_bases[0] ? " " : ", ") + port_address_text(base);
    }
    std::string text;
    // The standard bases are mentioned in both cases, because is_base() accepts them whether or
    // not the kernel lists a port there.
    if (listed_.empty()) {
        text = language::fill(
            words("/proc/ioports lists no parallel port on this machine, which leaves {1}"),
            {standard});
    } else {
        std::string ports;
        for (const ListedPort& port : listed_) {
            ports += (&port == &listed_.front() ? "" : ", ") +
                     language::fill(words("{1} at {2}"), {port.name, port_address_text(port.base)});
        }
        text = language::fill(words("this machine has {1} in /proc/ioports, besides {2}"),
                              {ports, standard});
    }
    if (!named_.empty()) {
        text += words(" and");
        for (const std::uint16_t base : named_) {
            text += (base == named_.front() ? " " : ", ") + port_address_text(base);
        }
        text += words(" of TORVELIN_DEVPORT_BASES");
    }
    return text;
}

// Two passes, since whether a range is a leaf depends on the line after it. A file that cannot be
// opened yields no lines and so an empty result, without an error.
std::vector<IoRange> io_ranges(const std::filesystem::path& ioports) {
    struct Line {
        IoRange range;
        std::size_t depth;
    };
    std::vector<Line> lines;
    std::ifstream in(ioports);
    for (std::string line; std::getline(in, line);) {
        unsigned first = 0;
        unsigned last = 0;
        int name_at = 0;
        // name_at stays 0 when the text stops matching before the colon. For "  0378-037a :
        // parport0" it becomes 14, where the name starts, and the depth is 2. Limiting last to
        // FFFFh, with first no greater, keeps the casts below from losing bits.
        if (std::sscanf(line.c_str(), " %x-%x : %n", &first, &last, &name_at) != 2 ||
            name_at == 0 || first > last || last > 0xFFFF)
            continue;
        lines.push_back({{static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(last),
                          line.substr(static_cast<std::size_t>(name_at)), true},
                         line.find_first_not_of(' ')});
    }
    std::vector<IoRange> ranges;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The kernel indents a range inside the one above it.
        lines[i].range.leaf = i + 1 == lines.size() || lines[i + 1].depth <= lines[i].depth;
        ranges.push_back(lines[i].range);
    }
    return ranges;
}

// Empty text gives no bases and no error. Items keep their order, and one bad item refuses the
// whole list.
std::vector<std::uint16_t> named_bases(std::string_view text) {
    std::vector<std::uint16_t> bases;
    // Every comma is followed by an item, so "888," is refused.
    for (bool more = !text.empty(); more;) {
        const std::size_t comma = text.find(',');
        // Kept with its 0x prefix for the message, as item loses it below.
        const std::string_view typed = text.substr(0, comma);
        std::string_view item = typed;
        more = comma != std::string_view::npos;
        // After a final comma this is an empty view, but more is still true, so the next round
        // meets an empty item and throws.
        text = more ? text.substr(comma + 1) : std::string_view();
        int radix = 10;
        if (item.starts_with("0x") || item.starts_with("0X")) {
            item.remove_prefix(2);
            radix = 16;
        }
        unsigned value = 0;
        const auto [end, error] =
            std::from_chars(item.data(), item.data() + item.size(), value, radix);
        // The number must take up the whole item, so "888, 632" fails at the space and "0x" at the
        // empty rest. A value too large for unsigned comes back as an error; 0xFFFD is accepted
        // and 0xFFFE is not.
        if (item.empty() || error != std::errc() || end != item.data() + item.size() ||
            value > last_base) {
            throw SetupError(language::fill(words("\"{1}\" is no base address (decimal or 0x "
                                                  "hexadecimal, 0 to 65533, separated by commas)"),
                                            {typed}));
        }
        bases.push_back(static_cast<std::uint16_t>(value));
    }
    return bases;
}

}  // namespace torvelin::platform
