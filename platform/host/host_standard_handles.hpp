#pragma once

#include <limits.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/host/signals.hpp"
#include "platform/host/standard_handles.hpp"

namespace torvelin::platform {

// The process's standard input and output. Each counts as the console when it is a terminal; a
// file, a pipe or another device (the null device included) does not. Decided once, here.
//
// A redirected standard output is written a block at a time and a redirected standard input
// read a block at a time. Before every read the output is flushed, so that whoever feeds the
// input through a pipe has seen the question first. When the handles go, the output is flushed
// and a seekable input is put back just after the last byte taken, so that the next reader of a
// shared file starts there; what was read ahead of a pipe is gone.
//
// A read that waits for a pipe's writer also ends when another thread calls
// cut_input_wait_short() (the keyboard has an event: a break typed at the terminal must not
// wait for the writer's next line), and at a break or termination signal, whichever thread
// takes it.
class HostStandardHandles : public StandardHandles {
public:
    // The flags tell a wait for input, or a flush to a reader that does not read, that the
    // program is to end.
    explicit HostStandardHandles(const SignalFlags& signals);
    ~HostStandardHandles() override;
    HostStandardHandles(const HostStandardHandles&) = delete;
    HostStandardHandles& operator=(const HostStandardHandles&) = delete;

    bool input_is_console() const override { return input_is_console_; }
    bool output_is_console() const override { return output_is_console_; }
    void write_output_byte(std::uint8_t byte) override {
        if (output_held_ == output_.size()) flush_output();
        output_[output_held_++] = byte;
    }
    void flush_output() override;
    std::optional<std::uint8_t> read_input_byte() override {
        if (input_next_ == input_end_ && !fill_input()) return std::nullopt;
        return input_[input_next_++];
    }
    bool take_input_byte_if(std::uint8_t byte) override;
    bool input_wait_cut_short() const override { return cut_short_; }
    // Callable from any thread, at any time: a read waiting now, or the next one, returns at
    // once with nothing.
    void cut_input_wait_short() const;

private:
    static bool output_has_room();
    bool fill_input();
    bool wait_for_input();
    // Empties an event counter (a negative one is none).
    static void take_wakes(int counter);
    void give_back_unread_input();

    const SignalFlags& signals_;
    bool input_is_console_;
    bool output_is_console_;
    bool input_seekable_;  // a file's reads never wait for a writer
    std::array<std::uint8_t, PIPE_BUF> output_{};
    std::size_t output_held_ = 0;
    std::array<std::uint8_t, 4096> input_{};
    std::size_t input_next_ = 0;
    std::size_t input_end_ = 0;
    bool cut_short_ = false;
    int wake_fd_;  // an event counter; -1 if none could be made, and then no read is cut short
};

}  // namespace torvelin::platform
