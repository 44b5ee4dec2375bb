#include "runtime/input/redirected_key_source.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/memory_standard_handles.hpp"
#include "platform/terminal/memory_display.hpp"
#include "runtime/common/run_time_error.hpp"
#include "tests/support/error_numbers.hpp"
#include "tests/support/scripted_keys.hpp"

namespace torvelin::runtime {
namespace {

using testing_support::byte_key;
constexpr KeyCode beep{KeyCode::Kind::beep, 0};

// Reads every key the input holds; the end of the input must raise error 62.
std::vector<KeyCode> read_all(const std::string& input) {
    platform::MemoryStandardHandles handles(false, true);
    platform::MemoryDisplay display;
    platform::SignalFlags signals;
    handles.feed_input(input);
    RedirectedKeySource source(handles, display, signals);
    std::vector<KeyCode> codes;
    try {
        for (;;) {
            EXPECT_TRUE(source.key_waiting());
            codes.push_back(source.read_key());
        }
    } catch (const RunTimeError& error) {
        EXPECT_EQ(error.message_id, testing_support::message_id_of_error(62));
    }
    return codes;
}

TEST(RedirectedKeySource, EachLineEndAcceptsOneLine) {
    struct Case {
        const char* name;
        std::string input;
        std::vector<KeyCode> codes;
    };
    const std::vector<Case> table = {
        {"LF",
         "ab\ncd\n",
         {byte_key('a'), byte_key('b'), byte_key(0x0D), byte_key('c'), byte_key('d'),
          byte_key(0x0D)}},
        {"CR",
         "ab\rcd\r",
         {byte_key('a'), byte_key('b'), byte_key(0x0D), byte_key('c'), byte_key('d'),
          byte_key(0x0D)}},
        {"CR LF",
         "ab\r\ncd\r\n",
         {byte_key('a'), byte_key('b'), byte_key(0x0D), byte_key('c'), byte_key('d'),
          byte_key(0x0D)}},
        {"empty lines",
         "\n\r\n\r\r\n",
         {byte_key(0x0D), byte_key(0x0D), byte_key(0x0D), byte_key(0x0D)}},
        {"LF CR is two lines", "\n\r", {byte_key(0x0D), byte_key(0x0D)}},
        {"last line without an end", "n", {byte_key('n')}},
        {"empty input", "", {}},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_all(c.input), c.codes);
    }
}

TEST(RedirectedKeySource, ControlBytesAreTheirKeysOtherBytesPassUnchanged) {
    const std::string input("\x01\x03\x08\x09\x15\x1B\x1F\x7F\x82\xFD\xE0\xFF", 12);
    EXPECT_EQ(
        read_all(input),
        (std::vector<KeyCode>{byte_key(0x01), byte_key(0x03), byte_key(0x08), byte_key(0x09),
                              byte_key(0x15), byte_key(0x15), byte_key(0x1F), byte_key(0x7F),
                              byte_key(0x82), byte_key(0xFD), byte_key(0xE0), byte_key(0xFF)}));
    EXPECT_EQ(read_all(std::string(1, '\0')), std::vector<KeyCode>{beep});
}

TEST(RedirectedKeySource, ACarriageReturnAtTheEndLeavesOnlyTheEnd) {
    platform::MemoryStandardHandles handles(false, true);
    platform::MemoryDisplay display;
    platform::SignalFlags signals;
    handles.feed_input("x\r\n");
    RedirectedKeySource source(handles, display, signals);
    EXPECT_EQ(source.read_key(), byte_key('x'));
    EXPECT_EQ(display.presents(), 1) << "a read may wait for a pipe's writer: the screen shows";
    EXPECT_EQ(source.read_key(), byte_key(0x0D));
    source.empty_type_ahead();  // drops nothing of the input
    source.wait();
    EXPECT_EQ(display.presents(), 3);
    EXPECT_THROW(source.read_key(), RunTimeError);
}

// A read that gives nothing while a signal asks the program to stop was cut short by it, not
// the end of the input.
TEST(RedirectedKeySource, AWaitCutShortBySignalEndsAsTheSignalAsks) {
    platform::MemoryStandardHandles handles(false, true);
    platform::MemoryDisplay display;
    platform::SignalFlags signals;
    RedirectedKeySource source(handles, display, signals);
    signals.termination_requested = true;
    EXPECT_THROW(source.read_key(), HostTermination);
    signals.termination_requested = false;
    signals.break_requested = true;
    EXPECT_THROW(source.read_key(), BreakStop);
    EXPECT_FALSE(signals.break_requested);
}

}  // namespace
}  // namespace torvelin::runtime
