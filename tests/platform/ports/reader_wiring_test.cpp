#include "platform/ports/reader_wiring.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/ports/reader_ports.hpp"
#include "platform/setup_error.hpp"

namespace torvelin::platform {
namespace {

ReaderWiring defaults() {
    ReaderWiring wiring;
    for (unsigned i = 0; i < reader_signal_count; ++i) wiring.lines[i] = {10 + i, false};
    wiring[ReaderSignal::present].active_low = true;
    return wiring;
}

// Each line of the wiring as "NUMBER" or "NUMBER:low", in signal order.
std::string shown(const ReaderWiring& wiring) {
    std::string text;
    for (const ReaderLine& line : wiring.lines)
        text += (text.empty() ? "" : " ") + std::to_string(line.number) +
                (line.active_low ? ":low" : "");
    return text;
}

TEST(ReaderWiring, SettingsOverTheDefaults) {
    struct Case {
        const char* setting;
        const char* wiring;  // reset clock vpp power data present
    };
    const Case cases[] = {
        {"", "10 11 12 13 14 15:low"},
        {"reset=3", "3 11 12 13 14 15:low"},
        {"present=2,data=1,power=0", "10 11 12 0 1 2:low"},
        {"present=7:high,power=13:low", "10 11 12 13:low 14 7"},
        // Two signals may swap their lines; each is checked once all are read.
        {"reset=11,clock=10", "11 10 12 13 14 15:low"},
        {"present=63", "10 11 12 13 14 63:low"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        EXPECT_EQ(shown(parse_reader_wiring(c.setting, defaults(), 64)), c.wiring);
    }
}

TEST(ReaderWiring, BadSettingsNameTheFault) {
    struct Case {
        const char* setting;
        const char* message;
    };
    const Case cases[] = {
        {"rest=3", "\"rest=3\": unknown signal \"rest\" (reset, clock, vpp, power, data, present)"},
        {"reset=3,", "\"reset=3,\": unknown signal \"\" (reset, clock, vpp, power, data, present)"},
        {"reset=3,reset=4", "\"reset=3,reset=4\": reset is named twice"},
        {"clock", "\"clock\": clock has no line"},
        {"clock=", "\"clock=\": clock: line \"\" is no number from 0 to 63"},
        {"clock=64", "\"clock=64\": clock: line \"64\" is no number from 0 to 63"},
        {"clock=-1", "\"clock=-1\": clock: line \"-1\" is no number from 0 to 63"},
        {"clock= 4", "\"clock= 4\": clock: line \" 4\" is no number from 0 to 63"},
        {"clock=0x4", "\"clock=0x4\": clock: line \"0x4\" is no number from 0 to 63"},
        {"data=4:LOW", "\"data=4:LOW\": data: level \"LOW\" is neither low nor high"},
        {"data=12", "\"data=12\": vpp and data are both on line 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        try {
            parse_reader_wiring(c.setting, defaults(), 64);
            ADD_FAILURE() << "accepted";
        } catch (const SetupError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

// The card link's registers on the lines: only bits 3-7 all set power the card, and the status
// keeps bits 0-5 set as a parallel port's unused status bits.
TEST(ReaderWiring, RegistersOnTheLines) {
    EXPECT_EQ(outputs_for_data(0x00), (ReaderOutputs{false, false, false, false}));
    EXPECT_EQ(outputs_for_data(0xFA), (ReaderOutputs{false, true, false, true}));
    EXPECT_EQ(outputs_for_data(0xF9), (ReaderOutputs{true, false, false, true}));
    EXPECT_EQ(outputs_for_data(0x7F), (ReaderOutputs{true, true, true, false}));
    EXPECT_EQ(outputs_for_data(0xF4), (ReaderOutputs{false, false, true, false}));
    EXPECT_EQ(status_for_inputs({false, false}), 0x3F);
    EXPECT_EQ(status_for_inputs({true, false}), 0xBF);
    EXPECT_EQ(status_for_inputs({false, true}), 0x7F);
    EXPECT_EQ(status_for_inputs({true, true}), 0xFF);
}

}  // namespace
}  // namespace torvelin::platform
