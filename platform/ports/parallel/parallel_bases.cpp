#include "platform/ports/parallel/parallel_bases.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>

#include "platform/ports/parallel/port_address_text.hpp"
#include "platform/setup_error.hpp"

namespace torvelin::platform {

namespace {

constexpr std::uint16_t standard_bases[] = {0x3BC, 0x378, 0x278};
// The status and control registers of a base must be port numbers too.
constexpr unsigned last_base = 0xFFFD;

std::string range_text(const ParallelBases::Range& range) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X-%04X", unsigned{range.first}, unsigned{range.last});
    return text;
}

}  // namespace

bool ParallelBases::is_base(std::uint16_t base) const {
    if (base > last_base) return false;
    const auto holds = [base](const Range& range) {
        return range.first <= base && base + 2u <= range.last;
    };
    return std::find(std::begin(standard_bases), std::end(standard_bases), base) !=
               std::end(standard_bases) ||
           std::find(named_.begin(), named_.end(), base) != named_.end() ||
           std::any_of(listed_.begin(), listed_.end(), holds);
}

bool ParallelBases::reaches(std::uint16_t port) const {
    for (unsigned offset = 0; offset <= 2 && offset <= port; ++offset) {
        if (is_base(static_cast<std::uint16_t>(port - offset))) return true;
    }
    return false;
}

std::string ParallelBases::description() const {
    std::string text = "the standard bases";
    for (const std::uint16_t base : standard_bases) {
        text += (base == standard_bases[0] ? " " : ", ") + port_address_text(base);
    }
    if (!listed_.empty()) {
        text += ", the parport ranges";
        for (const Range& range : listed_) text += " " + range_text(range);
        text += " of /proc/ioports";
    }
    if (!named_.empty()) {
        text += " and TORVELIN_DEVPORT_BASES";
        for (const std::uint16_t base : named_) text += " " + port_address_text(base);
    }
    return text;
}

std::vector<ParallelBases::Range> parport_ranges(const std::filesystem::path& ioports) {
    std::vector<ParallelBases::Range> ranges;
    std::ifstream in(ioports);
    for (std::string line; std::getline(in, line);) {
        unsigned first = 0;
        unsigned last = 0;
        char name[16] = {};
        // "%15s" stops at the first blank: "parport0" of "parport0 (ecr)" too.
        if (std::sscanf(line.c_str(), " %x-%x : %15s", &first, &last, name) != 3) continue;
        if (std::string_view(name).starts_with("parport") && first <= last && last <= 0xFFFF) {
            ranges.push_back({static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(last)});
        }
    }
    return ranges;
}

std::vector<std::uint16_t> named_bases(std::string_view text) {
    std::vector<std::uint16_t> bases;
    // Every comma is followed by an item, so "888," is refused.
    for (bool more = !text.empty(); more;) {
        const std::size_t comma = text.find(',');
        const std::string_view typed = text.substr(0, comma);
        std::string_view item = typed;
        more = comma != std::string_view::npos;
        text = more ? text.substr(comma + 1) : std::string_view();
        int radix = 10;
        if (item.starts_with("0x") || item.starts_with("0X")) {
            item.remove_prefix(2);
            radix = 16;
        }
        unsigned value = 0;
        const auto [end, error] =
            std::from_chars(item.data(), item.data() + item.size(), value, radix);
        if (item.empty() || error != std::errc() || end != item.data() + item.size() ||
            value > last_base) {
            throw SetupError("\"" + std::string(typed) +
                             "\" is no base address (decimal or 0x hexadecimal, 0 to 65533, "
                             "separated by commas)");
        }
        bases.push_back(static_cast<std::uint16_t>(value));
    }
    return bases;
}

}  // namespace torvelin::platform
