#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/standard_handles.hpp"

namespace torvelin::platform {

// Standard handles held in memory: what a redirected standard output received, byte by byte,
// and the bytes a redirected standard input still holds.
class MemoryStandardHandles : public StandardHandles {
public:
    MemoryStandardHandles(bool input_is_console, bool output_is_console)
        : input_is_console_(input_is_console), output_is_console_(output_is_console) {}

    bool input_is_console() const override { return input_is_console_; }
    bool output_is_console() const override { return output_is_console_; }
    void write_output_byte(std::uint8_t byte) override {
        output_.push_back(static_cast<char>(byte));
        ++output_writes_;
    }
    // Every byte is in output() as soon as it is written.
    void flush_output() override {}
    std::optional<std::uint8_t> read_input_byte() override {
        if (input_.empty()) return std::nullopt;
        const auto byte = static_cast<std::uint8_t>(input_.front());
        input_.pop_front();
        return byte;
    }
    bool take_input_byte_if(std::uint8_t byte) override {
        if (input_.empty() || static_cast<std::uint8_t>(input_.front()) != byte) return false;
        input_.pop_front();
        return true;
    }
    // Every byte is there already: no read waits.
    bool input_wait_cut_short() const override { return false; }

    void feed_input(std::string_view bytes) {
        input_.insert(input_.end(), bytes.begin(), bytes.end());
    }
    const std::string& output() const { return output_; }
    int output_writes() const { return output_writes_; }

private:
    bool input_is_console_;
    bool output_is_console_;
    std::string output_;
    int output_writes_ = 0;
    std::deque<char> input_;
};

}  // namespace torvelin::platform
