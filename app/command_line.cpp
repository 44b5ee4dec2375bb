#include "app/command_line.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "encoding/visible_text.hpp"
#include "language/words.hpp"
#include "platform/terminal/terminal_charset.hpp"

namespace torvelin::app {

// Said on standard error, in the user's language.
using language::in_users_language::words;

namespace {

constexpr int usage_error_status = 2;

// The help and the lines on standard error are in the user's language; the dialogue is not.

// Kept within 80 columns, the width of the terminal it is most often read on, in every language.
const char* help_text() {
    return words(
        "Usage: torvelin [--help | --version]\n"
        "\n"
        "Reads the 256-bit memory of a French prepaid phone card (a TELECARTE) through\n"
        "a home-made card connector on a PC parallel port, shows the bits on a text\n"
        "screen and stores them in a \".CAR\" text file, card after card. The dialogue\n"
        "is in French; with no argument it starts at once and asks for the port's base\n"
        "address (888), a file name and the card.\n"
        "\n"
        "Options:\n"
        "  --help     print this help and exit\n"
        "  --version  print the version and exit\n"
        "\n"
        "Environment:\n"
        "  TORVELIN_PORT         auto (the default: the Linux parallel-port driver),\n"
        "                        ppdev:DEVICE, devport, gpio:CHIP (a reader on GPIO\n"
        "                        lines), ftdi: or ftdi:DEVICE (a reader on an FTDI USB\n"
        "                        adapter), sim:FILE (a simulated connector holding the\n"
        "                        card image FILE) or sim: (no card)\n"
        "  TORVELIN_GPIO_LINES   the lines of a gpio: reader, as reset=17,clock=27,\n"
        "                        vpp=22,power=23,data=24,present=25:low (the default)\n"
        "  TORVELIN_FTDI_PINS    the pins of an ftdi: reader, as reset=0,clock=1,vpp=2,\n"
        "                        power=3:low,data=4,present=5:low (the default)\n"
        "  TORVELIN_DEVPORT_BASES\n"
        "                        more bases that devport may drive, as 0xD010,0xE800\n"
        "  TORVELIN_PORT_PACE    microseconds between port accesses (default 20;\n"
        "                        0 turns pacing off)\n"
        "  TORVELIN_PORT_LOG     a file to which one line per port access is appended\n"
        "  TORVELIN_DRIVE_A ... TORVELIN_DRIVE_Z\n"
        "                        host directories that stand for DOS drive letters\n"
        "  TORVELIN_LPT1 ... TORVELIN_LPT3\n"
        "                        devices or files that stand for the printers\n"
        "                        (default /dev/lp0 ... /dev/lp2)\n"
        "  TORVELIN_LOCALE_DIR   the directory of the message catalogues, whose words\n"
        "                        this help and the lines on standard error take\n"
        "\n"
        "The manual: man torvelin\n");
}

// Standard output may be a full disk or a closed pipe: an answer that did not reach it is a
// failure, not a success.
int print_answer(const char* text) {
    std::fputs(text, stdout);
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return 0;
    const std::string cause = words.system_error(errno);
    std::fprintf(stderr, "torvelin: %s\n",
                 language::fill(words("standard output: {1}"), {cause}).c_str());
    return usage_error_status;
}

// How the terminal that shows standard error takes the bytes of a name, by the user's locale.
encoding::TerminalBytes terminal_bytes() {
    return encoding::terminal_bytes_of(
        platform::terminal_charset([](const char* name) { return std::getenv(name); }));
}

}  // namespace

std::optional<int> answer_command_line(std::span<const char* const> arguments) {
    if (arguments.empty()) return std::nullopt;
    if (arguments.size() == 1) {
        const std::string_view argument = arguments[0];
        if (argument == "--help") return print_answer(help_text());
        if (argument == "--version") return print_answer("torvelin " TORVELIN_VERSION "\n");
    }
    // The first argument that is not understood is the one named: a second one after --help,
    // say, or the only one.
    const std::string_view first = arguments[0];
    const char* unexpected = arguments.size() > 1 && (first == "--help" || first == "--version")
                                 ? arguments[1]
                                 : arguments[0];
    std::fprintf(stderr, "torvelin: %s\n",
                 language::fill(words("unexpected argument '{1}'; usage: torvelin [--help | "
                                      "--version]"),
                                {encoding::made_visible(unexpected, terminal_bytes())})
                     .c_str());
    return usage_error_status;
}

}  // namespace torvelin::app
