#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "runtime/input/keyboard_event_check.hpp"
#include "runtime/text.hpp"

namespace torvelin::platform {
class Display;
class StandardHandles;
class FileSystem;
struct SignalFlags;
}  // namespace torvelin::platform

namespace torvelin::runtime {

class KeyboardHook;
class KeySource;
class Services;

// What the run time is built on: the machine's parts, made by the program's entry (or by a test)
// and outliving the run time.
struct RuntimeParts {
    platform::Display& display;
    platform::StandardHandles& handles;
    platform::SignalFlags& signals;
    KeyboardHook& hook;  // the keyboard events, whatever the keys come from
    KeySource& keys;
    platform::FileSystem& files;
};

// How a print item ends: with ";" (nothing more) or as the last item of its statement.
enum class Ending { none, line_end };

// The run time as the dialogue sees it: one object that owns every service. Each statement is
// one call; failures raise run-time errors that unwind to the program's entry.
class Runtime {
public:
    explicit Runtime(const RuntimeParts& parts);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The point in the dialogue's code that the next call returns to: the error report names it
    // when that call fails. Every call site of the dialogue has its own fixed offset. This and
    // the statement hook run several times per card bit, so both stay inline.
    Runtime& from(std::uint16_t return_offset) {
        return_offset_ = return_offset;
        return *this;
    }

    void statement_hook() { keyboard_events_.check(); }

    void clear_screen(std::int16_t mode = -1);
    void set_colour(std::span<const std::int16_t> arguments);
    void print_text(const Text& text, Ending ending);
    void select_file_for_print(std::int16_t file_number);
    void end_of_statement();

    void begin_input(const Text& prompt, std::span<const std::uint8_t> request);
    void take_value_as_single(float& variable);
    void take_value_as_text(Text& variable);

    // Opens the name for output as the file number, with the default buffer.
    void open_file(const Text& name, std::int16_t file_number);
    void close_files();

    void state_reset();
    [[noreturn]] void program_end();

    Services& services();

private:
    std::unique_ptr<Services> services_;
    // Parts of the services above, reached without the out-of-line hop to them.
    std::uint16_t& return_offset_;
    KeyboardAndSignalCheck& keyboard_events_;
};

}  // namespace torvelin::runtime
