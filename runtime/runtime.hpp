#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>

#include "runtime/common/text.hpp"
#include "runtime/input/keyboard_event_check.hpp"

namespace torvelin::runtime {

struct RuntimeParts;  // runtime/runtime_parts.hpp, for the makers of a run time
class Services;
class Termination;
struct ProgramOutcome;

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

    // The point in the dialogue's code that the call made on the result returns to: the error
    // report names it when that call fails. Every call site of the dialogue has its own fixed
    // offset. The result must be used, so that the return point and its call are one expression
    // and no call can report the address of the one before. This and the statement hook run
    // several times per card bit, so both stay inline.
    [[nodiscard]] Runtime& from(std::uint16_t return_offset) {
        return_offset_ = return_offset;
        return *this;
    }

    // A step of the dialogue that is not a statement of the run time (a port access of the card
    // link) under the return point given by from(): its run-time errors name that point.
    template <typename Step>
    decltype(auto) call(Step&& step) {
        return std::forward<Step>(step)();
    }

    void statement_hook() { keyboard_events_.check(); }

    Text join_texts(const Text& head, const Text& tail);
    float single_sum(float a, float b);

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

private:
    // The lifecycle ends the program through the narrow steps of the termination; the services
    // themselves stay inside.
    friend ProgramOutcome run_program(Runtime& runtime, const std::function<void()>& dialogue);
    Termination termination();

    std::unique_ptr<Services> services_;
    // Parts of the services above, reached without the out-of-line hop to them.
    std::uint16_t& return_offset_;
    KeyboardAndSignalCheck& keyboard_events_;
};

}  // namespace torvelin::runtime
