#include "card/read_loop.hpp"

#include "runtime/numbers/floating_point.hpp"

namespace torvelin::card {

namespace {

using runtime::Ending;
using runtime::Text;

// Return points of the read loop's calls in the dialogue's code.
namespace at {
constexpr std::uint16_t bit_first_write = 0x03A6;
constexpr std::uint16_t bit_status_read = 0x03BB;
constexpr std::uint16_t one_select = 0x03D9;
constexpr std::uint16_t one_file_print = 0x03E6;
constexpr std::uint16_t one_end = 0x03EB;
constexpr std::uint16_t one_screen_print = 0x03F8;
constexpr std::uint16_t zero_select = 0x0416;
constexpr std::uint16_t zero_file_print = 0x0423;
constexpr std::uint16_t zero_end = 0x0428;
constexpr std::uint16_t zero_screen_print = 0x0435;
constexpr std::uint16_t bit_second_write = 0x044A;
constexpr std::uint16_t separator_select = 0x0482;
constexpr std::uint16_t separator_file_print = 0x048F;
constexpr std::uint16_t separator_end = 0x0494;
constexpr std::uint16_t separator_screen_print = 0x04A1;
constexpr std::uint16_t line_end_select = 0x04D9;
constexpr std::uint16_t line_end_file_print = 0x04E6;
constexpr std::uint16_t line_end_screen_print = 0x04F3;
}  // namespace at

// A token, a separator or a line end goes to the file, then the same to the screen.
void print_to_file_then_screen(runtime::Runtime& rt, const Text& text, std::uint16_t select_at,
                               std::uint16_t file_print_at, std::uint16_t end_at,
                               std::uint16_t screen_print_at) {
    rt.from(select_at).select_file_for_print(dump_file);
    rt.from(file_print_at).print_text(text, Ending::none);
    rt.from(end_at).end_of_statement();
    rt.from(screen_print_at).print_text(text, Ending::none);
}

}  // namespace

int run_read_loop(runtime::Runtime& rt, CardLink& link, DialogueVariables& v) {
    int ones = 0;
    // The counters are the dialogue's single-precision variables, tested and stepped as such.
    rt.statement_hook();
    for (v.line = 1; !(v.line > 8);) {
        rt.statement_hook();
        for (v.group = 1; !(v.group > 8);) {
            rt.statement_hook();
            for (v.bit = 1; !(v.bit > 4);) {
                rt.statement_hook();
                rt.from(at::bit_first_write).call([&] {
                    link.write_data(v.data_register, bit_read_first_write);
                });

                rt.statement_hook();
                v.sample = rt.from(at::bit_status_read).call([&] {
                    return link.read_card_bit(v.status_register);
                });

                rt.statement_hook();
                if (v.sample == 64) {
                    ++ones;
                    print_to_file_then_screen(rt, "1 ", at::one_select, at::one_file_print,
                                              at::one_end, at::one_screen_print);
                }
                rt.statement_hook();
                if (v.sample != 64) {
                    print_to_file_then_screen(rt, "0 ", at::zero_select, at::zero_file_print,
                                              at::zero_end, at::zero_screen_print);
                }

                rt.statement_hook();
                rt.from(at::bit_second_write).call([&] {
                    link.write_data(v.data_register, bit_read_second_write);
                });

                rt.statement_hook();
                v.bit = runtime::single_sum(v.bit, 1);
            }
            rt.statement_hook();
            print_to_file_then_screen(rt, " ", at::separator_select, at::separator_file_print,
                                      at::separator_end, at::separator_screen_print);
            rt.statement_hook();
            v.group = runtime::single_sum(v.group, 1);
        }
        rt.statement_hook();
        // A print with line end gives the channel back to the screen by itself.
        rt.from(at::line_end_select).select_file_for_print(dump_file);
        rt.from(at::line_end_file_print).print_text("", Ending::line_end);
        rt.from(at::line_end_screen_print).print_text("", Ending::line_end);
        rt.statement_hook();
        v.line = runtime::single_sum(v.line, 1);
    }
    return ones;
}

}  // namespace torvelin::card
