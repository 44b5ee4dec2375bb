/*
 * Checks how a typed FTDI device description is turned into the form handed to libftdi, and how a
 * bad one is refused. Two tables feed libftdi_description: one compares the returned text, the
 * other the whole message of the SetupError.
 */
#include "platform/ports/ftdi/ftdi_description.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/setup_error.hpp"

namespace torvelin::platform {
namespace {

// Ids come out as 0x and four lower-case digits, whatever prefix, case or padding was typed: 403
// becomes 0x0403.
TEST(FtdiDescription, IdsAsLsusbPrintsThemBecomeLibftdisForm) {
    struct Case {
        const char* typed;
        const char* handed_over;
    };
    // Index, bus and device are decimal and lose their leading zeros, so 08 becomes 8 and 003/007
    // becomes 3/7. A serial is everything after the third colon, so AB:01 stays whole.
    const Case cases[] = {
        {"i:0403:6001", "i:0x0403:0x6001"},
        {"i:403:6014", "i:0x0403:0x6014"},
        {"i:0x0403:0XFFFF", "i:0x0403:0xffff"},
        {"i:0403:6010:08", "i:0x0403:0x6010:8"},
        {"s:0403:6001:A1B2C3", "s:0x0403:0x6001:A1B2C3"},
        {"s:0403:6001:AB:01", "s:0x0403:0x6001:AB:01"},
        {"d:003/007", "d:3/7"},
        {"d:1/127", "d:1/127"},
    };
    for (const Case& c : cases) EXPECT_EQ(libftdi_description(c.typed), c.handed_over) << c.typed;
}

TEST(FtdiDescription, OtherTextsAreRefusedWithTheCause) {
    struct Case {
        const char* typed;
        const char* cause;
    };
    // The cause names the first part that is missing or wrong and quotes it where there is text to
    // quote. 10403 fails for having five digits.
    const Case cases[] = {
        {"", "no FTDI device description"},
        {"i", "no FTDI device description"},
        {"x:0403:6001", "no FTDI device description"},
        {"0403:6001", "no FTDI device description"},
        {"i:0403", "no PRODUCT after VENDOR"},
        {"i:10403:6001", "vendor \"10403\" is no hexadecimal USB id"},
        {"i:0403:", "product \"\" is no hexadecimal USB id"},
        {"i:0403:6001:first", "index \"first\" is no number"},
        {"s:0403:6001", "no SERIAL after PRODUCT"},
        {"s:0403:6001:", "an empty SERIAL"},
        {"d:3", "no BUS/DEVICE after d:"},
        {"d:3/x", "device \"x\" is no number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        try {
            libftdi_description(c.typed);
            // Reached only when nothing was thrown, which would otherwise let the case pass
            // unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const SetupError& error) {
            // The message is compared whole: the typed text in quotes, the cause, then the
            // accepted forms.
            EXPECT_EQ(std::string(error.what()), "\"" + std::string(c.typed) + "\": " + c.cause +
                                                     " (i:VENDOR:PRODUCT[:INDEX], "
                                                     "s:VENDOR:PRODUCT:SERIAL or d:BUS/DEVICE, the "
                                                     "ids in hexadecimal as lsusb prints them)");
        }
    }
}

}  // namespace
}  // namespace torvelin::platform
