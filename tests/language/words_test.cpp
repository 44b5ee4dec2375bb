#include "language/words.hpp"

#include <gtest/gtest.h>

#include <string>

namespace torvelin::language {
namespace {

// A translation puts the values where its language wants them, in any order and as often as it
// needs; what is no placeholder of a value stays as it is.
TEST(Words, FillPutsEachValueWhereItsNumberStands) {
    struct Case {
        const char* pattern;
        std::string filled;
    } const cases[] = {
        {"{1} units (value code {2}h)", "50 units (value code 06h)"},
        {"code {2}h : {1} unités", "code 06h : 50 unités"},
        {"{1}, {1} and {2}", "50, 50 and 06"},
        {"no value", "no value"},
        {"{3} is not given", "{3} is not given"},
        {"{0}, {x}, {} and {1", "{0}, {x}, {} and {1"},
        {"{{1}}", "{50}"},
    };
    for (const Case& c : cases) EXPECT_EQ(fill(c.pattern, {"50", "06"}), c.filled) << c.pattern;
}

// Without a language chosen, and for what programs read, the words are the sources' English,
// the English plural included.
TEST(Words, EnglishIsTheSourcesOwn) {
    for (const Words words : {Words::english(), Words::users()}) {
        EXPECT_STREQ(words("used up"), "used up");
        EXPECT_STREQ(words.plural("{1} unit", "{1} units", 1), "{1} unit");
        EXPECT_STREQ(words.plural("{1} unit", "{1} units", 0), "{1} units");
        EXPECT_STREQ(words.plural("{1} unit", "{1} units", 2), "{1} units");
    }
}

}  // namespace
}  // namespace torvelin::language
