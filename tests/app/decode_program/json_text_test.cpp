// File names are bytes; whatever they hold, the JSON string written for them parses back to the
// same text, with U+FFFD for a byte that is not UTF-8.
#include "app/decode_program/json_text.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace torvelin::app::decode_program {
namespace {

TEST(JsonText, EveryByteStringParsesBack) {
    struct Case {
        std::string text;
        std::string parsed;
    } const cases[] = {
        {"USED.CAR", "USED.CAR"},
        {"a \"quoted\" \\ name", "a \"quoted\" \\ name"},
        {std::string("tab\tline\nnul\0end", 16), std::string("tab\tline\nnul\0end", 16)},
        {"\x7f", "\x7f"},
        {"carte-\xc3\xa9t\xc3\xa9.car", "carte-\xc3\xa9t\xc3\xa9.car"},
        {"latin1-\xe9t\xe9", "latin1-\xef\xbf\xbdt\xef\xbf\xbd"},
        {"cut \xe2\x82", "cut \xef\xbf\xbd\xef\xbf\xbd"},
        {"overlong \xc0\xaf", "overlong \xef\xbf\xbd\xef\xbf\xbd"},
        {"surrogate \xed\xa0\x80", "surrogate \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        {"four \xf0\x9f\x83\x8f", "four \xf0\x9f\x83\x8f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        const std::string written = json_string(c.text);
        EXPECT_EQ(nlohmann::json::parse(written).get<std::string>(), c.parsed) << written;
    }
}

}  // namespace
}  // namespace torvelin::app::decode_program
