#include "platform/host/host_standard_handles.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <optional>

#include "platform/host/signals.hpp"

namespace torvelin::platform {
namespace {

// The answers come from a pipe whose writer says nothing yet. A break or a termination asked for
// before the read (while the screen or the output was being written, which takes the signal's
// interruption) has no read left to interrupt: the read must not begin at all, or it would wait
// for a writer that may never write. With nothing asked for, the read takes what comes.
TEST(HostStandardHandlesInput, ABreakOrTerminationAskedBeforeTheReadEndsItAtOnce) {
    SignalFlags signals;
    for (std::atomic<bool>* asked : {&signals.break_requested, &signals.termination_requested}) {
        int answers[2];
        ASSERT_EQ(pipe2(answers, O_CLOEXEC), 0);
        const int saved_input = dup(STDIN_FILENO);
        ASSERT_GE(saved_input, 0);
        ASSERT_EQ(dup2(answers[0], STDIN_FILENO), STDIN_FILENO);
        {
            HostStandardHandles handles(signals);
            *asked = true;
            EXPECT_EQ(handles.read_input_byte(), std::nullopt);
            *asked = false;
            ASSERT_EQ(write(answers[1], "x", 1), 1);
            EXPECT_EQ(handles.read_input_byte(), std::optional<std::uint8_t>('x'));
        }
        dup2(saved_input, STDIN_FILENO);
        close(saved_input);
        close(answers[0]);
        close(answers[1]);
    }
}

}  // namespace
}  // namespace torvelin::platform
