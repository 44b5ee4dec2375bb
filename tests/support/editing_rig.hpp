#pragma once

// A real screen over an in-memory display and in-memory standard handles, with a scripted
// keyboard, a counting keyboard-event check and a printer that keeps what it receives: what
// the line editor and the input statement run on in tests.

#include <memory>
#include <string>

#include "platform/host/memory_standard_handles.hpp"
#include "platform/terminal/memory_display.hpp"
#include "runtime/common/byte_sink.hpp"
#include "runtime/screen/screen.hpp"
#include "tests/support/scripted_keys.hpp"

namespace torvelin::testing_support {

class KeptBytes : public runtime::ByteSink {
public:
    explicit KeptBytes(std::string& kept) : kept_(kept) {}
    void write_byte(std::uint8_t byte) override { kept_.push_back(static_cast<char>(byte)); }

private:
    std::string& kept_;
};

struct EditingRig {
    explicit EditingRig(bool input_is_console = true, bool output_is_console = true)
        : handles(input_is_console, output_is_console),
          screen(display, handles, [this] { return std::make_unique<KeptBytes>(printed); }),
          keys(display, !input_is_console) {
        screen.clear_screen(-1);
    }

    // Row 1 to 25 as its characters, trailing blanks removed.
    std::string row(int number) const {
        std::string text;
        for (int column = 0; column < platform::Frame::width; ++column) {
            text.push_back(static_cast<char>(display.shown().at(number - 1, column).character));
        }
        return text.erase(text.find_last_not_of(' ') + 1);
    }

    platform::MemoryDisplay display;
    platform::MemoryStandardHandles handles;
    std::string printed;
    runtime::Screen screen;
    ScriptedKeys keys;
    CountingCheck events;
};

}  // namespace torvelin::testing_support
