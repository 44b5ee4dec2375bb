/*
 * Checks how the text of a card image becomes card bits, first from strings and then from files.
 * Good texts are parsed and turned back into a string of 0s and 1s in read order, so that binary
 * and hexadecimal spellings can be compared with the same expected bits. Bad texts must raise a
 * CardImageFault that gives the digit count or the place of the offending character. Reading from
 * a file must raise a CardImageError instead, which puts the file's path in front of the cause.
 */
#include "card_image/card_image.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/card_images.hpp"
#include "tests/support/program_runs.hpp"

namespace torvelin::card_image {
namespace {

using testing_support::read_order;
using testing_support::TemporaryDirectory;

std::string repeat(const std::string& piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

TEST(CardImageTest, GoodImages) {
    struct Case {
        const char* name;
        std::string text;
        std::string bits;  // read order
    };
    // 16 bits taken 16 times make the 256 of a card; in hexadecimal the same pattern is D0A5.
    const std::string mixed = repeat("1101000010100101", 16);
    // In the spaced case the first line spells out 1101, the four digits that substr(4) drops, so
    // the total stays 256.
    const Case cases[] = {
        {"binary, no spacing", mixed, mixed},
        {"binary, blanks, tabs and both line ends", " 1 1 0 1\t\r\n" + mixed.substr(4) + "\n",
         mixed},
        // The most significant bit of each digit is read first: D = 1101, 0 = 0000, A5 = 1010 0101.
        {"hexadecimal, capitals", repeat("D0A5", 16), mixed},
        {"hexadecimal, small letters and line ends", repeat("d0a5\r\n", 16), mixed},
        // 64 digits are hexadecimal even when every one of them is 0 or 1.
        {"64 ones are hexadecimal", repeat("1", 64), repeat("0001", 64)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_order(parse_card_image(c.text)), c.bits);
    }
}

TEST(CardImageTest, BadImagesNameTheFault) {
    struct Case {
        std::string text;
        const char* fault;
    };
    // Only the first case spells out the whole rule; the others look for a part of the message. A
    // single 2 among 255 zeros makes the whole text count as hexadecimal. Blanks count as columns:
    // 128 pairs of "0 " fill 256, which puts the byte 0x1A at column 257.
    const Case cases[] = {
        {"", "0 binary digits; a card image holds 256 binary digits or 64 hexadecimal digits"},
        {"  \r\n\t", "0 binary digits"},
        {repeat("1", 255), "255 binary digits"},
        {repeat("0", 257), "257 binary digits"},
        {repeat("F", 63), "63 hexadecimal digits"},
        {repeat("F", 65), "65 hexadecimal digits"},
        {repeat("0", 255) + "2", "256 hexadecimal digits"},
        {"0101\n01x1", "character 'x' at line 2, column 3 is no digit"},
        {repeat("0 ", 128) + "\x1A", "byte 0x1A at line 1, column 257 is no digit"},
        {"\xEF\xBB\xBF" + repeat("0", 256), "byte 0xEF at line 1, column 1"},
        {"0x" + repeat("0", 64), "character 'x' at line 1, column 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parse_card_image(c.text);
            // Does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const CardImageFault& fault) {
            EXPECT_NE(std::string(fault.what()).find(c.fault), std::string::npos) << fault.what();
        }
    }
}

TEST(CardImageTest, TheSampleDumpAndTheSampleHexAreTheSameCard) {
    const std::filesystem::path samples = testing_support::sample_card().parent_path();
    const CardBits from_dump = read_card_image(samples / "card.car");
    EXPECT_EQ(from_dump, read_card_image(samples / "card.hex"));
    EXPECT_EQ(read_order(from_dump).substr(0, 32), "11010000101001011111111100000000");
    const std::string dump = testing_support::read_file(samples / "card.car");
    // The size and the blanks before the line end pin the sample's exact bytes: 592 is 8 times 74,
    // and the four characters checked end at byte 74. Stripping trailing blanks or converting line
    // ends would break this.
    EXPECT_EQ(dump.size(), 592u);
    EXPECT_EQ(dump.substr(70, 4), "  \r\n");
}

TEST(CardImageTest, FileFaultsNameTheFile) {
    TemporaryDirectory dir;
    const auto write = [&](const char* name, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is returned. Binary mode keeps \r\n as written.
        std::ofstream(dir.path() / name, std::ios::binary) << text;
        return dir.path() / name;
    };
    struct Case {
        std::filesystem::path file;
        const char* cause;
    };
    // Building the table also creates the two files. The 70000 blanks hold no digit at all, yet
    // the fault expected is the size limit, not a digit count.
    const Case cases[] = {
        {dir.path() / "missing.car", "No such file or directory"},
        {dir.path(), "Is a directory"},
        {write("short.car", "0 1 1 0\r\n"), "4 binary digits"},
        {write("huge.car", std::string(70000, ' ')), "more than 65536 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        try {
            read_card_image(c.file);
            ADD_FAILURE() << "accepted";
        } catch (const CardImageError& error) {
            const std::string message = error.what();
            // Position 0 means that the message starts with the path, not merely that it contains
            // it.
            EXPECT_EQ(message.find("card image " + c.file.string() + ": "), 0u) << message;
            EXPECT_NE(message.find(c.cause), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace torvelin::card_image
