// Bytes and write calls that one card read costs on the terminal: from the insert-card question,
// answered with Enter, to the read screen that waits at the "(O/n" question. The frames are built
// here as the screen service leaves them, and shown through the terminal display on a
// pseudo-terminal, so the write calls counted are real ones.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/terminal/terminal_display.hpp"
#include "tests/support/pseudo_terminal.hpp"

namespace torvelin::platform {
namespace {

void put(Frame& frame, int row, int column, const std::string& bytes, std::uint8_t attribute) {
    for (char byte : bytes)
        frame.at(row, column++) = Cell{static_cast<std::uint8_t>(byte), attribute};
}

void clear(Frame& frame) {
    frame.cells.fill(Cell{0x20, 0x07});
    frame.cursor_row = 0;
    frame.cursor_column = 0;
    frame.cursor_visible = false;
}

void wait_at(Frame& frame, int row, int column) {
    frame.cursor_row = row;
    frame.cursor_column = column;
    frame.cursor_visible = true;
}

// The file screen, waiting at the insert-card question.
Frame insert_card_screen() {
    Frame frame;
    clear(frame);
    put(frame, 0, 0,
        "Les donn\x82"
        "es seront stock\x82"
        "es dans un ",
        0x07);
    put(frame, 0, 36, "fichier-texte", 0x02);
    put(frame, 0, 49, " d'extension .CAR", 0x07);
    put(frame, 2, 0, "nom du fichier (sans extension) ? essai", 0x07);
    put(frame, 3, 0, "ins\x82rez la carte, CONTACTS Dessous, et pressez ENTREE", 0x07);
    wait_at(frame, 3, 53);
    return frame;
}

std::string dump_line(int line) {
    std::string text;
    std::uint32_t bits = 0x9E3779B9u * static_cast<std::uint32_t>(line + 1);
    for (int bit = 0; bit < 32; ++bit) {
        text += (bits >> (31 - bit)) & 1 ? "1 " : "0 ";
        if (bit % 4 == 3) text += ' ';
    }
    return text;
}

// The read screen as it stands at each wait: `presents_per_line` adds one after the heading and
// after every dump line, as a display that showed every change at once would.
std::vector<Frame> read_screens(bool presents_per_line) {
    std::vector<Frame> frames;
    Frame frame = insert_card_screen();
    clear(frame);
    put(frame, 0, 0, "CONTENU DE LA CARTE : ", 0x0E);
    if (presents_per_line) frames.push_back(frame);
    for (int line = 0; line < 8; ++line) {
        put(frame, 1 + line, 0, dump_line(line), 0x07);
        frame.cursor_row = 2 + line;
        if (presents_per_line) frames.push_back(frame);
    }
    put(frame, 10, 0, "fichier essai.CAR disponible", 0x07);
    put(frame, 12, 0, "tester une autre carte (O/n? ", 0x07);
    wait_at(frame, 12, 29);
    frames.push_back(frame);
    return frames;
}

void card_read(benchmark::State& state) {
    const bool presents_per_line = state.range(0) != 0;
    const std::vector<Frame> screens = read_screens(presents_per_line);
    const Frame before = insert_card_screen();
    SignalFlags signals;
    std::size_t bytes = 0;
    std::size_t writes = 0;
    for (auto _ : state) {
        testing_support::PseudoTerminal pty({25, 80});
        {
            TerminalDisplay display(pty.release_terminal(),
                                    Renderer(TerminalSequences::for_terminal("xterm-256color")),
                                    signals);
            display.frame() = before;
            display.present();
            pty.drain();
            const std::size_t bytes_before = display.bytes_written();
            const std::size_t writes_before = display.write_calls();
            for (const Frame& screen : screens) {
                display.frame() = screen;
                display.present();
                pty.drain();
            }
            bytes = display.bytes_written() - bytes_before;
            writes = display.write_calls() - writes_before;
        }
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["writes"] = static_cast<double>(writes);
}
BENCHMARK(card_read)->ArgName("present_per_line")->Arg(0)->Arg(1);

// The read screen drawn whole, as after a resize.
void read_screen_redraw(benchmark::State& state) {
    const Renderer renderer(TerminalSequences::for_terminal("xterm-256color"));
    const Frame screen = read_screens(false).back();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string out = renderer.update(nullptr, screen, {25, 80});
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(read_screen_redraw);

}  // namespace
}  // namespace torvelin::platform
