// The least a program can do for a redirected run of the reading dialogue, for the benchmark to
// measure torvelin against: it reads the answers from standard input in one go, makes for each
// card the port accesses of one reading on the same simulated connector, writes the same
// ".CAR" file with open, two writes and close, and writes each card's dump to standard output in
// one write. No dialogue, no screen, no run time.
//
// Answers as torvelin takes them: the port address, then per card a name (empty: CARTE), the
// Enter at the insert-card question, and the answer to "another card" (n or N ends).

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "card_image/card_image.hpp"
#include "platform/ports/sim/sim_connector.hpp"

namespace {

std::vector<std::string> answer_lines() {
    std::string input;
    char buffer[4096];
    for (ssize_t got; (got = ::read(STDIN_FILENO, buffer, sizeof buffer)) > 0;)
        input.append(buffer, static_cast<std::size_t>(got));
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = input.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(input.substr(start, end - start));
    return lines;
}

std::string dump_of_one_reading(torvelin::platform::Ports& ports, std::uint16_t base) {
    std::string dump;
    ports.write(base, 0x00);
    if ((ports.read(static_cast<std::uint16_t>(base + 1)) & 0x80) == 0) return dump;
    ports.write(base, 0xFA);
    ports.write(base, 0xF8);
    for (int bit = 0; bit < 256; ++bit) {
        ports.write(base, 0xF9);
        dump += (ports.read(static_cast<std::uint16_t>(base + 1)) & 0x40) != 0 ? "1 " : "0 ";
        ports.write(base, 0xFB);
        if (bit % 4 == 3) dump += ' ';
        if (bit % 32 == 31) dump += "\r\n";
    }
    return dump;
}

}  // namespace

int main() {
    const char* setting = std::getenv("TORVELIN_PORT");
    if (setting == nullptr || std::strncmp(setting, "sim:", 4) != 0) return 2;
    torvelin::platform::SimConnector connector(torvelin::card_image::read_card_image(setting + 4));

    const std::vector<std::string> lines = answer_lines();
    if (lines.empty()) return 2;
    const auto base = static_cast<std::uint16_t>(std::atoi(lines[0].c_str()));
    for (std::size_t next = 1; next + 1 < lines.size(); next += 3) {
        std::string name = lines[next].empty() ? "CARTE" : lines[next];
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        name += ".CAR";
        const std::string dump = dump_of_one_reading(connector, base);
        const int file = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (file < 0) return 1;
        const std::size_t first = std::min<std::size_t>(dump.size(), 512);
        if (::write(file, dump.data(), first) < 0 ||
            ::write(file, dump.data() + first, dump.size() - first) < 0 || ::close(file) != 0)
            return 1;
        if (::write(STDOUT_FILENO, dump.data(), dump.size()) < 0) return 1;
        const std::string_view again =
            next + 2 < lines.size() ? std::string_view(lines[next + 2]) : std::string_view("n");
        if (again == "n" || again == "N") break;
    }
    return 0;
}
