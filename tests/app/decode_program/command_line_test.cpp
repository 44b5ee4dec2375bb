// What each command line asks of the decoder, and the ones it refuses.
#include "app/decode_program/command_line.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace torvelin::app::decode_program {
namespace {

// Lets the tests pass braced lists. They hold the arguments alone, without the program's name in
// front, which would count as a file.
CommandLine parsed(const std::vector<const char*>& arguments) {
    return parse_command_line(arguments);
}

// With no option the mode is report and the format text. --csv selects the table mode by itself,
// while --json and --svg change only the format. Options may stand before or after the files,
// whose order is kept, and after "--" even "--json" is a file name.
TEST(DecodeCommandLine, OptionsChooseModeAndFormat) {
    struct Case {
        std::vector<const char*> arguments;
        Mode mode;
        Format format;
        std::vector<std::string> files;
    } const cases[] = {
        {{"A.CAR", "B.CAR"}, Mode::report, Format::text, {"A.CAR", "B.CAR"}},
        {{"--json", "A.CAR"}, Mode::report, Format::json, {"A.CAR"}},
        {{"A.CAR", "--table"}, Mode::table, Format::text, {"A.CAR"}},
        {{"--csv", "box"}, Mode::table, Format::csv, {"box"}},
        {{"--table", "--csv", "box"}, Mode::table, Format::csv, {"box"}},
        {{"--compare", "A.CAR", "B.CAR"}, Mode::compare, Format::text, {"A.CAR", "B.CAR"}},
        {{"--compare", "--json", "A.CAR", "B.CAR"},
         Mode::compare,
         Format::json,
         {"A.CAR", "B.CAR"}},
        {{"--", "--json", "-"}, Mode::report, Format::text, {"--json", "-"}},
        {{"--svg", "A.CAR"}, Mode::report, Format::svg, {"A.CAR"}},
        {{"--compare", "A.CAR", "B.CAR", "--svg"}, Mode::compare, Format::svg, {"A.CAR", "B.CAR"}},
        {{"--html", "box", "A.CAR"}, Mode::page, Format::text, {"box", "A.CAR"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const CommandLine line = parsed(c.arguments);
        EXPECT_EQ(line.mode, c.mode);
        EXPECT_EQ(line.format, c.format);
        EXPECT_EQ(line.files, c.files);
    }
}

// The directory may be a separate argument or follow an equals sign, before or after --svg.
// Without the option it is empty.
TEST(DecodeCommandLine, OutputNamesTheDirectoryOfPictures) {
    EXPECT_EQ(parsed({"--svg", "--output", "pictures", "box"}).output_directory, "pictures");
    EXPECT_EQ(parsed({"--output=pictures", "--svg", "box"}).output_directory, "pictures");
    EXPECT_EQ(parsed({"--svg", "box"}).output_directory, "");
}

// These parse without a file, though an empty command line is refused below.
TEST(DecodeCommandLine, HelpAndVersionNeedNoFile) {
    EXPECT_TRUE(parsed({"--help"}).help);
    EXPECT_TRUE(parsed({"-h"}).help);
    EXPECT_TRUE(parsed({"--version"}).version);
}

// The refusals cover a missing file, an unknown option, a comparison of other than two files, and
// modes and formats that do not combine. --output needs a value that is not empty, and --svg
// without --compare.
TEST(DecodeCommandLine, RefusesWhatItCannotDo) {
    const std::vector<std::vector<const char*>> refused{
        {},
        {"--json"},
        {"--table", "--json", "A.CAR"},
        {"--compare", "--csv", "A.CAR", "B.CAR"},
        {"--compare", "A.CAR"},
        {"--compare", "A.CAR", "B.CAR", "C.CAR"},
        {"-j", "A.CAR"},
        {"--svg", "--json", "A.CAR"},
        {"--svg", "--table", "A.CAR"},
        {"--html", "--csv", "A.CAR"},
        {"--html", "--svg", "A.CAR"},
        {"--html", "--compare", "A.CAR", "B.CAR"},
        {"--output", "out", "A.CAR"},
        {"--svg", "--compare", "--output", "out", "A.CAR", "B.CAR"},
        {"--svg", "A.CAR", "--output"},
        {"--svg", "--output=", "A.CAR"},
    };
    for (const auto& arguments : refused) {
        // Names the failing row, as the loop runs them all through one check.
        SCOPED_TRACE(testing::PrintToString(arguments));
        EXPECT_THROW(parsed(arguments), UsageError);
    }
}

}  // namespace
}  // namespace torvelin::app::decode_program
