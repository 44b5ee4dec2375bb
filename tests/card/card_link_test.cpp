/*
 * Checks how a floating-point register number becomes a 16-bit port number and what CardLink then
 * does with it. The conversion is tested on its own first, through a table that pairs each number
 * with a port or with error 6. The link tests then put a recorder behind CardLink, which answers
 * reads with a chosen status, and compare the samples returned or the accesses logged in order. A
 * number that cannot be converted has to raise before any port is touched, so it leaves no entry
 * in the log.
 */
#include "card/card_link.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "runtime/common/run_time_error.hpp"
#include "tests/support/error_numbers.hpp"

namespace torvelin::card {
namespace {

struct PortCase {
    float register_number;
    std::optional<std::uint16_t> port;  // nothing: error 6
};

class PortNumberTest : public testing::TestWithParam<PortCase> {};

TEST_P(PortNumberTest, ConvertsOrRaisesOverflow) {
    const PortCase& c = GetParam();
    if (c.port) {
        EXPECT_EQ(port_number(c.register_number), *c.port);
    } else {
        // Caught by hand rather than with EXPECT_THROW, because the message number carried by the
        // error is compared too.
        try {
            port_number(c.register_number);
            FAIL() << "no error for " << c.register_number;
        } catch (const runtime::RunTimeError& error) {
            EXPECT_EQ(error.message_id, testing_support::message_id_of_error(6));
        }
    }
}

// Halves go to the even neighbour: 888.5 gives 888, 889.5 gives 890. Negative results down to
// -32768 have 65536 added, so -1 gives 65535. The range applies after rounding: 65535.5 becomes
// 65536 and fails, while -32768.5 becomes -32768 and passes as 32768.
INSTANTIATE_TEST_SUITE_P(
    RegisterNumbers, PortNumberTest,
    testing::Values(PortCase{888, 888}, PortCase{889, 889}, PortCase{888.5f, 888},
                    PortCase{889.5f, 890}, PortCase{888.4f, 888}, PortCase{-0.4f, 0},
                    PortCase{-0.5f, 0}, PortCase{0.5f, 0}, PortCase{1.5f, 2},
                    PortCase{65535, 65535}, PortCase{65535.5f, std::nullopt}, PortCase{-1, 65535},
                    PortCase{-32768, 32768}, PortCase{-32768.5f, 32768},
                    PortCase{-32769, std::nullopt}, PortCase{65536, std::nullopt},
                    PortCase{3.0e38f, std::nullopt}, PortCase{-3.0e38f, std::nullopt}));

// Records every access, answering reads with a fixed status.
class RecordingPorts : public platform::Ports {
public:
    explicit RecordingPorts(std::uint8_t status) : status_(status) {}
    void write(std::uint16_t port, std::uint8_t value) override {
        accesses.push_back({'W', port, value});
    }
    std::uint8_t read(std::uint16_t port) override {
        // Logs the whole status, not the masked sample, so expected reads show 0xFF whatever the
        // mask.
        accesses.push_back({'R', port, status_});
        return status_;
    }
    struct Access {
        char kind;
        std::uint16_t port;
        std::uint8_t value;
        bool operator==(const Access&) const = default;
    };
    std::vector<Access> accesses;

private:
    std::uint8_t status_;
};

TEST(CardLinkTest, SamplesKeepOnlyTheMaskedBit) {
    struct Case {
        std::uint8_t status;
        std::uint8_t mask;
        float sample;
    };
    // A sample is the masked bit at its own weight, not 0 or 1. 0xBF has every bit but 64 set, so
    // it must still give 0 under card_bit_mask.
    for (const Case& c : {Case{0xFF, card_present_mask, 128}, Case{0x7F, card_present_mask, 0},
                          Case{0xFF, card_bit_mask, 64}, Case{0x80, card_bit_mask, 0},
                          Case{0xBF, card_bit_mask, 0}}) {
        RecordingPorts ports(c.status);
        CardLink link(ports);
        // Converted to int so that a failure prints a number and not a character.
        EXPECT_EQ(link.read_status(889, c.mask), c.sample) << int{c.status};
    }
}

TEST(CardLinkTest, AnOutOfRangeRegisterMakesNoAccess) {
    RecordingPorts ports(0xFF);
    CardLink link(ports);
    link.write_data(65535, detection_write);
    EXPECT_THROW(link.read_status(65536, card_present_mask), runtime::RunTimeError);
    EXPECT_EQ(ports.accesses, (std::vector<RecordingPorts::Access>{{'W', 65535, 0x00}}));
}

// One link serves the whole run while the dialogue's register variables may change between
// accesses: each access goes to the port of the number it is given now.
TEST(CardLinkTest, EachAccessUsesTheRegisterNumberItIsGiven) {
    RecordingPorts ports(0xFF);
    CardLink link(ports);
    link.write_data(888, bit_read_first_write);
    link.write_data(888.5f, bit_read_second_write);
    link.write_data(889.5f, bit_read_first_write);
    // The same refused number comes twice: the second call must raise as well, not fall back on
    // port 890 from the last good write.
    EXPECT_THROW(link.write_data(65536, bit_read_second_write), runtime::RunTimeError);
    EXPECT_THROW(link.write_data(65536, bit_read_second_write), runtime::RunTimeError);
    link.write_data(-1, detection_write);
    link.read_status(889, card_bit_mask);
    link.read_status(-0.0f, card_bit_mask);
    link.read_status(0, card_bit_mask);
    EXPECT_THROW(link.read_status(std::numeric_limits<float>::quiet_NaN(), card_bit_mask),
                 runtime::RunTimeError);
    link.read_status(889, card_bit_mask);
    using Access = RecordingPorts::Access;
    // Eleven calls, three of them refused, leave eight entries.
    EXPECT_EQ(ports.accesses, (std::vector<Access>{{'W', 888, bit_read_first_write},
                                                   {'W', 888, bit_read_second_write},
                                                   {'W', 890, bit_read_first_write},
                                                   {'W', 65535, detection_write},
                                                   {'R', 889, 0xFF},
                                                   {'R', 0, 0xFF},
                                                   {'R', 0, 0xFF},
                                                   {'R', 889, 0xFF}}));
}

}  // namespace
}  // namespace torvelin::card
