#include "platform/terminal/terminal_sequences.hpp"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "language/words.hpp"
#include "platform/terminal/terminal_charset.hpp"

namespace torvelin::platform {

// Said on standard error, in the user's language.
using language::in_users_language::words;
namespace {

std::string formatted(const char* format, int value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

std::string ansi_cursor_address(int row, int column) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "\x1b[%d;%dH", row + 1, column + 1);
    return buffer;
}

std::string ansi_foreground(int colour) {
    return colour < 8 ? formatted("\x1b[%dm", 30 + colour) : formatted("\x1b[%dm", 90 + colour - 8);
}

// Padding ("$<5>") is a delay for the terminal library to make; the bytes go out unpadded.
std::string without_padding(const char* sequence) {
    std::string out;
    for (const char* p = sequence; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = p + 2;
            while (*end != '\0' && *end != '>') ++end;
            if (*end == '>') {
                p = end;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

// A string capability of the loaded description, or nullptr when it has none.
const char* capability(const char* name) {
    char* value = tigetstr(name);
    // The library answers (char*)-1 for a name that is no string capability.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return nullptr;
    return value;
}

std::string plain(const char* name, const std::string& fallback) {
    const char* value = capability(name);
    return value != nullptr ? without_padding(value) : fallback;
}

std::string with_parameter(const char* value, int parameter) {
    return without_padding(tiparm(value, parameter));
}

// tmux erases in the current background colour, although its own descriptions (tmux-256color,
// screen*) leave bce and ech out; so does every terminal whose description says bce.
bool erases_in_current_background(const char* terminal_name, bool under_tmux) {
    if (under_tmux || std::strncmp(terminal_name, "tmux", 4) == 0) return true;
    return tigetflag("bce") > 0;
}

// The colours, blinking and cursor shapes of the loaded description into `s`. Where only eight
// colours exist (or none), a bright foreground is its dim colour in bold, as such terminals show
// the PC's bright colours.
void take_pens(TerminalSequences& s) {
    const int colours = tigetnum("colors");
    const char* setaf = capability("setaf");
    const std::string bold = plain("bold", "");
    for (int colour = 0; colour < 16; ++colour) {
        const bool bright = colour >= 8;
        std::string& sequence = s.foreground[colour];
        sequence.clear();
        if (setaf != nullptr && (!bright || colours >= 16)) {
            sequence = with_parameter(setaf, colour);
        } else if (bright) {
            sequence = bold + (setaf != nullptr ? with_parameter(setaf, colour - 8) : "");
            s.bright_is_bold = !bold.empty();
        }
    }
    const char* setab = capability("setab");
    for (int colour = 0; colour < 8; ++colour)
        s.background[colour] = setab != nullptr ? with_parameter(setab, colour) : "";
    // The shape is given back by its reset (0), the shape of the terminal's settings; the one a
    // program set before is not known, since asking for it could bring a late answer read as
    // keys. Se is a fixed shape of its own in some descriptions (a steady block for xterm).
    const char* ss = capability("Ss");
    for (int n = 0; n < 7; ++n) s.cursor_style[n] = ss != nullptr ? with_parameter(ss, n) : "";
    s.cursor_style_default = s.cursor_style[0];
    s.blink_on = plain("blink", "");
}

}  // namespace

TerminalSequences TerminalSequences::ansi() {
    TerminalSequences s;
    s.addresses.reserve(std::size_t{addressed_rows} * addressed_columns);
    for (int row = 0; row < addressed_rows; ++row) {
        for (int column = 0; column < addressed_columns; ++column) {
            s.addresses.push_back(ansi_cursor_address(row, column));
        }
    }
    for (int n = 1; n <= 80; ++n) s.forward[n] = formatted("\x1b[%dC", n);
    s.forward[1] = "\x1b[C";
    s.addresses[0] = "\x1b[H";
    for (int colour = 0; colour < 16; ++colour) s.foreground[colour] = ansi_foreground(colour);
    for (int colour = 0; colour < 8; ++colour)
        s.background[colour] = formatted("\x1b[%dm", 40 + colour);
    for (int n = 0; n < 7; ++n) s.cursor_style[n] = formatted("\x1b[%d q", n);
    s.blink_on = "\x1b[5m";
    s.attributes_off = "\x1b[m";
    s.clear_and_home = "\x1b[H\x1b[2J";
    s.erase_to_row_end = "\x1b[K";
    s.erase_below = "\x1b[J";
    s.hide_cursor = "\x1b[?25l";
    s.show_cursor = "\x1b[?25h";
    s.cursor_style_default = "\x1b[0 q";
    s.wrap_off = "\x1b[?7l";
    s.wrap_on = "\x1b[?7h";
    s.beep = "\a";
    s.glyphs = glyphs_in("UTF-8");
    s.erases_in_background = false;
    s.last_column_wraps_at_once = true;
    return s;
}

TerminalSequences TerminalSequences::for_terminal(const char* terminal_name, bool under_tmux,
                                                  const std::string& charset) {
    const char* name = terminal_name != nullptr ? terminal_name : std::getenv("TERM");
    TerminalSequences s = ansi();
    s.glyphs = glyphs_in(charset);
    if (name == nullptr || *name == '\0') {
        s.cannot_draw = words("TERM is not set: the terminal's kind is not known");
        return s;
    }
    int status = 0;
    if (setupterm(name, STDOUT_FILENO, &status) != OK) {
        s.cannot_draw =
            language::fill(words("TERM={1}: no description of this terminal is installed"), {name});
        return s;
    }
    if (capability("cup") == nullptr || capability("clear") == nullptr) {
        s.cannot_draw = language::fill(
            words("TERM={1}: this terminal cannot place its cursor or clear its screen"), {name});
        del_curterm(cur_term);
        return s;
    }
    s.erases_in_background = erases_in_current_background(name, under_tmux);
    // Inside tmux the keys come from tmux, which sends Alt as Esc whatever the outer terminal.
    if (std::strncmp(name, "xterm", 5) == 0 && !under_tmux) {
        s.modes_on = "\x1b[?1036s\x1b[?1036h";
        s.modes_off = "\x1b[?1036r";
    }

    if (const char* cup = capability("cup")) {
        for (int row = 0; row < addressed_rows; ++row) {
            for (int column = 0; column < addressed_columns; ++column) {
                s.addresses[static_cast<std::size_t>(row) * addressed_columns + column] =
                    without_padding(tiparm(cup, row, column));
            }
        }
    }
    if (const char* cuf = capability("cuf")) {
        for (int n = 1; n <= 80; ++n) s.forward[n] = with_parameter(cuf, n);
    } else if (const char* cuf1 = capability("cuf1")) {
        for (int n = 1; n <= 80; ++n) {
            s.forward[n].clear();
            for (int step = 0; step < n; ++step) s.forward[n] += without_padding(cuf1);
        }
    }
    // The short forms, where the description has them.
    if (const char* cuf1 = capability("cuf1"); cuf1 && std::strlen(cuf1) < s.forward[1].size()) {
        s.forward[1] = without_padding(cuf1);
    }
    if (const char* home = capability("home"); home && std::strlen(home) < s.addresses[0].size()) {
        s.addresses[0] = without_padding(home);
    }
    // A terminal that erases in the background colour takes the ANSI erase of n cells where its
    // description lacks one.
    if (const char* ech = capability("ech")) {
        for (int n = 1; n <= 80; ++n) s.erase_run[n] = with_parameter(ech, n);
    } else if (s.erases_in_background) {
        for (int n = 1; n <= 80; ++n) s.erase_run[n] = formatted("\x1b[%dX", n);
    }
    s.erase_to_row_end = plain("el", "");
    s.erase_below = plain("ed", "");

    take_pens(s);
    s.attributes_off = plain("sgr0", "");
    s.clear_and_home = plain("clear", s.clear_and_home);
    s.hide_cursor = plain("civis", "");
    s.show_cursor = plain("cnorm", "");
    s.wrap_off = plain("rmam", "");
    s.wrap_on = plain("smam", "");
    s.beep = plain("bel", s.beep);
    s.last_column_wraps_at_once = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
    if (s.wrap_off.empty() || s.wrap_on.empty()) {
        s.wrap_off.clear();
        s.wrap_on.clear();
    }

    del_curterm(cur_term);
    return s;
}

}  // namespace torvelin::platform
