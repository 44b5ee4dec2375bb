#include "runtime/runtime.hpp"

#include "runtime/common/run_time_error.hpp"
#include "runtime/files/printer_echo.hpp"
#include "runtime/numbers/floating_point.hpp"
#include "runtime/runtime_parts.hpp"
#include "runtime/services.hpp"
#include "runtime/termination.hpp"

namespace torvelin::runtime {

Services::Services(const RuntimeParts& parts)
    : display(parts.display),
      handles(parts.handles),
      keys(parts.keys),
      screen(parts.display, parts.handles,
             [&files = parts.files] { return open_printer_echo(files); }),
      console(parts.display, parts.handles, screen),
      files(parts.files, screen, console),
      channel(screen, files),
      keyboard_events(parts.hook, parts.display, parts.signals,
                      [this] { screen.toggle_printer_echo(); }),
      input(
          screen, parts.keys, keyboard_events, [this] { console.bell(); },
          parts.handles.input_is_console()),
      reports(console, parts.signals) {}

Runtime::Runtime(const RuntimeParts& parts)
    : services_(std::make_unique<Services>(parts)),
      return_offset_(services_->return_offset),
      keyboard_events_(services_->keyboard_events) {}

Runtime::~Runtime() = default;

Text Runtime::join_texts(const Text& head, const Text& tail) {
    return runtime::join_texts(head, tail);
}

float Runtime::single_sum(float a, float b) {
    return runtime::single_sum(a, b);
}

void Runtime::clear_screen(std::int16_t mode) {
    services_->screen.clear_screen(mode);
}

void Runtime::set_colour(std::span<const std::int16_t> arguments) {
    services_->screen.set_colour(arguments);
}

void Runtime::print_text(const Text& text, Ending ending) {
    services_->channel.print_text(text, ending == Ending::line_end);
}

void Runtime::select_file_for_print(std::int16_t file_number) {
    services_->channel.select_file_for_print(file_number);
}

void Runtime::end_of_statement() {
    // After a line input it only releases the held values; after an output statement it gives
    // the output channel back to the screen.
    if (!services_->input.end_of_statement()) services_->channel.reset();
}

void Runtime::begin_input(const Text& prompt, std::span<const std::uint8_t> request) {
    services_->input.begin_input(prompt, request);
}

void Runtime::take_value_as_single(float& variable) {
    services_->input.take_value_as_single(variable);
}

void Runtime::take_value_as_text(Text& variable) {
    services_->input.take_value_as_text(variable);
}

void Runtime::open_file(const Text& name, std::int16_t file_number) {
    services_->files.open_file(name, file_number);
}

void Runtime::close_files() {
    services_->files.close_files({});
}

void Runtime::state_reset() {
    // The dialogue zeroes its own variables; the screen, the keyboard hook, the printer echo
    // and the floating-point mode stay as they are.
    services_->files.close_all();
    services_->run_time_status.reset();
}

void Runtime::program_end() {
    services_->run_time_status.reset();
    throw ProgramEnd{};
}

Termination Runtime::termination() {
    return Termination(*services_);
}

}  // namespace torvelin::runtime
