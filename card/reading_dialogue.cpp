#include "card/reading_dialogue.hpp"

#include <array>

#include "card/dialogue_variables.hpp"
#include "card/read_loop.hpp"
#include "runtime/common/text.hpp"

namespace torvelin::card {

namespace {

using runtime::Ending;
using runtime::Text;

// The dialogue's texts, as code page 437 bytes.
namespace texts {
const Text title =
    "Lecture des donn\x82"
    "es d'une TELECARTE";
const Text address = "Adresse";
const Text of_the_base = " de base du ";
const Text parallel_port =
    "port parall\x8A"
    "le";
const Text usually_888 = " (888 en g\x82n\x82ral): ";
const Text stored_in =
    "Les donn\x82"
    "es seront stock\x82"
    "es dans un ";
const Text text_file = "fichier-texte";
const Text with_extension = " d'extension .CAR";
const Text file_name_prompt = "nom du fichier (sans extension) ? ";
const Text default_name = "CARTE";
const Text extension = ".CAR";
const Text insert_card = "ins\x82rez la carte, CONTACTS Dessous, et pressez ENTREE";
const Text not_detected = "CARTE NON DETECTEE";
const Text press_enter = "pressez ENTREE ";
const Text heading = "CONTENU DE LA CARTE : ";
const Text file_word = "fichier ";
const Text available = " disponible";
const Text another_card = "tester une autre carte (O/n";
const Text no_lower = "n";
const Text no_upper = "N";
}  // namespace texts

// Input requests: target count 2 (one variable), option flags, target type.
constexpr std::array<std::uint8_t, 4> number_with_question_mark = {0x02, 0x00, 0x00, 0x04};
constexpr std::array<std::uint8_t, 4> text_without_question_mark = {0x02, 0x00, 0x01, 0x03};
constexpr std::array<std::uint8_t, 4> text_with_question_mark = {0x02, 0x00, 0x00, 0x03};

// The colour statement's argument list with the foreground alone.
constexpr std::array<std::int16_t, 3> foreground(std::int16_t colour) {
    return {2, 1, colour};
}

constexpr std::int16_t yellow = 14;
constexpr std::int16_t light_grey = 7;
constexpr std::int16_t green = 2;

// Return points of the dialogue's calls in its code; an error report names the failing one.
namespace at {
constexpr std::uint16_t title_clear = 0x0027;
constexpr std::uint16_t title_yellow = 0x0033;
constexpr std::uint16_t title_print = 0x0040;
constexpr std::uint16_t title_grey = 0x004C;
constexpr std::uint16_t title_empty_line = 0x0059;
constexpr std::uint16_t address_green = 0x0065;
constexpr std::uint16_t address_print = 0x0072;
constexpr std::uint16_t address_grey = 0x007E;
constexpr std::uint16_t base_print = 0x008B;
constexpr std::uint16_t port_green = 0x0097;
constexpr std::uint16_t port_print = 0x00A4;
constexpr std::uint16_t usual_grey = 0x00B0;
constexpr std::uint16_t usual_print = 0x00BD;
constexpr std::uint16_t address_input = 0x00D1;
constexpr std::uint16_t address_take = 0x00DB;
constexpr std::uint16_t address_end = 0x00E0;
constexpr std::uint16_t title_last_line = 0x00ED;
constexpr std::uint16_t file_clear = 0x00F9;
constexpr std::uint16_t stored_print = 0x0106;
constexpr std::uint16_t text_file_green = 0x0112;
constexpr std::uint16_t text_file_print = 0x011F;
constexpr std::uint16_t extension_grey = 0x012B;
constexpr std::uint16_t extension_print = 0x0138;
constexpr std::uint16_t file_empty_line = 0x0145;
constexpr std::uint16_t name_input = 0x0159;
constexpr std::uint16_t name_take = 0x0163;
constexpr std::uint16_t name_end = 0x0168;
constexpr std::uint16_t name_join = 0x018C;
constexpr std::uint16_t open = 0x01A9;
constexpr std::uint16_t status_sum = 0x01C6;
constexpr std::uint16_t insert_input = 0x01DA;
constexpr std::uint16_t insert_take = 0x01E4;
constexpr std::uint16_t insert_end = 0x01E9;
constexpr std::uint16_t detection_write = 0x01F6;
constexpr std::uint16_t detection_read = 0x020B;
constexpr std::uint16_t not_detected_print = 0x0230;
constexpr std::uint16_t press_enter_input = 0x0244;
constexpr std::uint16_t press_enter_take = 0x024E;
constexpr std::uint16_t press_enter_end = 0x0253;
constexpr std::uint16_t state_reset = 0x0258;
constexpr std::uint16_t read_clear = 0x0268;
constexpr std::uint16_t reset_first = 0x0279;
constexpr std::uint16_t reset_second = 0x028A;
constexpr std::uint16_t heading_yellow = 0x0296;
constexpr std::uint16_t heading_print = 0x02A3;
constexpr std::uint16_t heading_grey = 0x02AF;
constexpr std::uint16_t summary_empty_line = 0x04FF;
constexpr std::uint16_t summary_file_word = 0x050C;
constexpr std::uint16_t summary_name = 0x0517;
constexpr std::uint16_t summary_available = 0x0524;
constexpr std::uint16_t summary_last_line = 0x0531;
constexpr std::uint16_t close = 0x053A;
constexpr std::uint16_t another_input = 0x054E;
constexpr std::uint16_t another_take = 0x0558;
constexpr std::uint16_t another_end = 0x055D;
constexpr std::uint16_t program_end = 0x058E;
}  // namespace at

// One line input of a single variable: begin, take, end of statement.
void input_number(runtime::Runtime& rt, const Text& prompt, std::uint16_t begin_at,
                  std::uint16_t take_at, std::uint16_t end_at, float& variable) {
    rt.from(begin_at).begin_input(prompt, number_with_question_mark);
    rt.from(take_at).take_value_as_single(variable);
    rt.from(end_at).end_of_statement();
}

void input_text(runtime::Runtime& rt, const Text& prompt,
                const std::array<std::uint8_t, 4>& request, std::uint16_t begin_at,
                std::uint16_t take_at, std::uint16_t end_at, Text& variable) {
    rt.from(begin_at).begin_input(prompt, request);
    rt.from(take_at).take_value_as_text(variable);
    rt.from(end_at).end_of_statement();
}

enum class Screen { title, file, read };

// The title screen asks for the port address.
void show_title_screen(runtime::Runtime& rt, CardLink& link, DialogueVariables& v) {
    rt.statement_hook();
    rt.from(at::title_clear).clear_screen();
    rt.statement_hook();
    rt.from(at::title_yellow).set_colour(foreground(yellow));
    rt.statement_hook();
    rt.from(at::title_print).print_text(texts::title, Ending::line_end);
    rt.from(at::title_grey).set_colour(foreground(light_grey));
    rt.statement_hook();
    rt.from(at::title_empty_line).print_text("", Ending::line_end);
    rt.statement_hook();
    rt.from(at::address_green).set_colour(foreground(green));
    rt.from(at::address_print).print_text(texts::address, Ending::none);
    rt.from(at::address_grey).set_colour(foreground(light_grey));
    rt.statement_hook();
    rt.from(at::base_print).print_text(texts::of_the_base, Ending::none);
    rt.from(at::port_green).set_colour(foreground(green));
    rt.from(at::port_print).print_text(texts::parallel_port, Ending::none);
    rt.statement_hook();
    rt.from(at::usual_grey).set_colour(foreground(light_grey));
    rt.from(at::usual_print).print_text(texts::usually_888, Ending::none);
    rt.statement_hook();
    input_number(rt, "", at::address_input, at::address_take, at::address_end, v.port_address);
    link.expect_base(v.port_address);
    rt.statement_hook();
    rt.from(at::title_last_line).print_text("", Ending::line_end);
}

// Without a card, the dialogue starts again from the title screen, keeping nothing.
Screen card_not_detected(runtime::Runtime& rt, DialogueVariables& v) {
    rt.statement_hook();
    rt.from(at::not_detected_print).print_text(texts::not_detected, Ending::line_end);
    rt.statement_hook();
    input_text(rt, texts::press_enter, text_without_question_mark, at::press_enter_input,
               at::press_enter_take, at::press_enter_end, v.answer);
    rt.statement_hook();
    rt.from(at::state_reset).state_reset();
    // The state reset keeps nothing of the dialogue but its place in it.
    v = DialogueVariables{};
    return Screen::title;
}

// The file screen asks for the file name, opens the file and looks for the card.
Screen show_file_screen(runtime::Runtime& rt, CardLink& link, DialogueVariables& v) {
    rt.statement_hook();
    rt.from(at::file_clear).clear_screen();
    rt.statement_hook();
    rt.from(at::stored_print).print_text(texts::stored_in, Ending::none);
    rt.statement_hook();
    rt.from(at::text_file_green).set_colour(foreground(green));
    rt.from(at::text_file_print).print_text(texts::text_file, Ending::none);
    rt.from(at::extension_grey).set_colour(foreground(light_grey));
    rt.from(at::extension_print).print_text(texts::with_extension, Ending::line_end);
    rt.statement_hook();
    rt.from(at::file_empty_line).print_text("", Ending::line_end);
    rt.statement_hook();
    input_text(rt, texts::file_name_prompt, text_without_question_mark, at::name_input,
               at::name_take, at::name_end, v.file_name);
    rt.statement_hook();
    if (v.file_name.empty()) v.file_name = texts::default_name;
    rt.statement_hook();
    v.file_name = rt.from(at::name_join).join_texts(v.file_name, texts::extension);
    rt.statement_hook();
    rt.from(at::open).open_file(v.file_name, dump_file);
    rt.statement_hook();
    v.data_register = v.port_address;
    v.status_register = rt.from(at::status_sum).single_sum(v.port_address, 1);
    rt.statement_hook();
    input_text(rt, texts::insert_card, text_without_question_mark, at::insert_input,
               at::insert_take, at::insert_end, v.answer);
    rt.statement_hook();
    rt.from(at::detection_write).call([&] { link.write_data(v.data_register, detection_write); });
    rt.statement_hook();
    v.sample = rt.from(at::detection_read).call([&] {
        return link.read_status(v.status_register, card_present_mask);
    });
    rt.statement_hook();
    if (v.sample == 0) return card_not_detected(rt, v);
    return Screen::read;
}

// The read screen resets the card, reads and shows its bits, and asks for another card; the
// answer n or N ends the program.
Screen show_read_screen(runtime::Runtime& rt, CardLink& link, DialogueVariables& v) {
    rt.statement_hook();
    rt.from(at::read_clear).clear_screen();
    rt.statement_hook();
    rt.from(at::reset_first).call([&] { link.write_data(v.data_register, reset_first_write); });
    rt.statement_hook();
    rt.from(at::reset_second).call([&] { link.write_data(v.data_register, reset_second_write); });
    rt.statement_hook();
    rt.from(at::heading_yellow).set_colour(foreground(yellow));
    rt.from(at::heading_print).print_text(texts::heading, Ending::line_end);
    rt.from(at::heading_grey).set_colour(foreground(light_grey));
    const int ones = run_read_loop(rt, link, v);
    link.note_finished_read(v.file_name, ones);
    rt.statement_hook();
    rt.from(at::summary_empty_line).print_text("", Ending::line_end);
    rt.from(at::summary_file_word).print_text(texts::file_word, Ending::none);
    rt.from(at::summary_name).print_text(v.file_name, Ending::none);
    rt.from(at::summary_available).print_text(texts::available, Ending::line_end);
    rt.from(at::summary_last_line).print_text("", Ending::line_end);
    rt.statement_hook();
    rt.from(at::close).close_files();
    rt.statement_hook();
    input_text(rt, texts::another_card, text_with_question_mark, at::another_input,
               at::another_take, at::another_end, v.answer);
    rt.statement_hook();
    if (v.answer != texts::no_lower && v.answer != texts::no_upper) return Screen::file;
    rt.statement_hook();
    rt.from(at::program_end).program_end();
}

}  // namespace

void run_reading_dialogue(runtime::Runtime& rt, CardLink& link) {
    DialogueVariables v;
    Screen next = Screen::title;
    for (;;) {
        switch (next) {
            case Screen::title:
                show_title_screen(rt, link, v);
                next = Screen::file;
                break;
            case Screen::file:
                next = show_file_screen(rt, link, v);
                break;
            case Screen::read:
                next = show_read_screen(rt, link, v);
                break;
        }
    }
}

}  // namespace torvelin::card
