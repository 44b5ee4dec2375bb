#pragma once

#include "platform/host/standard_handles.hpp"

namespace torvelin::platform {

// The process's standard input and output. Each counts as the console when it is a terminal; a
// file, a pipe or another device (the null device included) does not. Decided once, here.
class HostStandardHandles : public StandardHandles {
public:
    HostStandardHandles();

    bool input_is_console() const override { return input_is_console_; }
    bool output_is_console() const override { return output_is_console_; }
    void write_output_byte(std::uint8_t byte) override;
    std::optional<std::uint8_t> read_input_byte() override;

private:
    bool input_is_console_;
    bool output_is_console_;
};

}  // namespace torvelin::platform
