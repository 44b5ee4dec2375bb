#pragma once

#include <cstdint>
#include <optional>

namespace torvelin::platform {

// Standard input and output as the run time sees them: whether each is the console (decided
// once, at start-up), byte writes to a redirected standard output and byte reads from a
// redirected standard input.
class StandardHandles {
public:
    virtual ~StandardHandles() = default;
    virtual bool input_is_console() const = 0;
    virtual bool output_is_console() const = 0;
    // The bytes reach a redirected standard output in the order written, at the latest at the
    // next flush_output().
    virtual void write_output_byte(std::uint8_t byte) = 0;
    // Sends whatever written bytes are held: called before every wait for the operator and at
    // the program's end.
    virtual void flush_output() = 0;
    // The next byte of a redirected standard input; nothing at its end, and nothing when the
    // wait for it was cut short: by a signal that asks the program to stop (break,
    // termination), or because the keyboard has an event for the program to take.
    virtual std::optional<std::uint8_t> read_input_byte() = 0;
    // Takes the next byte of a redirected standard input only when it is `byte` and is there
    // without a wait (read already, or in a seekable file); whether it did.
    virtual bool take_input_byte_if(std::uint8_t byte) = 0;
    // Whether the last read that gave nothing was cut short rather than at the end.
    virtual bool input_wait_cut_short() const = 0;
};

}  // namespace torvelin::platform
