// The programs in the user's language: every text for people in French under a French locale
// (made by the build, with the catalogues of the build tree), the same texts in English where the
// locale names no language with a catalogue, and what programs read the same in every language.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/card_images.hpp"
#include "tests/support/program_runs.hpp"

namespace torvelin {
namespace {

using testing_support::Arguments;
using testing_support::car_text;
using testing_support::card_from_hex;
using testing_support::Environment;
using testing_support::flipped;
using testing_support::fresh_card;
using testing_support::published_card;
using testing_support::published_dump_hex;
using testing_support::RedirectedResult;
using testing_support::run_captured;
using testing_support::TemporaryDirectory;
using testing_support::with_bits;
using testing_support::write_file;

// The locale's settings, with the French locale and the catalogues of the build tree reachable.
Environment in_locale(const Environment& settings) {
    Environment env = settings;
    env["LOCPATH"] = TORVELIN_TEST_LOCALES;
    env["TORVELIN_LOCALE_DIR"] = TORVELIN_BUILD_CATALOGUES;
    return env;
}

const Environment english = in_locale({{"LANG", "C.UTF-8"}});
const Environment french = in_locale({{"LANG", "fr_FR.UTF-8"}});

RedirectedResult decode_in(const std::filesystem::path& directory, const Environment& env,
                           const Arguments& arguments) {
    return run_captured(directory, env, "", TORVELIN_DECODE_BINARY, arguments, {}, {});
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A card of every kind and with every fault the reports put in words, each in its file.
const std::vector<std::string>& write_every_kind_of_card(const std::filesystem::path& directory) {
    const std::string rest(published_dump_hex.substr(4));
    struct Card {
        std::string name;
        decode::CardBits bits;
    };
    const std::vector<Card> cards{
        {"USED.CAR", published_card},
        {"FRESH.CAR", fresh_card},
        {"BROKEN.CAR", flipped(with_bits(fresh_card, 180, 180, true), 20)},
        {"NO-TEST-BITS.CAR", with_bits(fresh_card, 97, 248, false)},
        {"ONE-TEST-BIT.CAR", with_bits(with_bits(fresh_card, 97, 248, false), 97, 97, true)},
        {"TOO-MANY.CAR", with_bits(published_card, 97, 170, true)},
        {"MARK-F0.CAR", with_bits(fresh_card, 249, 252, true)},
        {"MARKED-EARLY.CAR", with_bits(fresh_card, 249, 256, true)},
        {"UNMARKED.CAR", with_bits(published_card, 249, 256, false)},
        {"SAID-40.CAR", with_bits(with_bits(published_card, 95, 95, false), 96, 96, true)},
        {"CODE-UNKNOWN.CAR", with_bits(published_card, 89, 96, false)},
        {"ABROAD.CAR", card_from_hex("CB83" + rest)},
        {"SECOND-GENERATION.CAR", card_from_hex("8140" + rest)},
        {"FAMILY-05.CAR", card_from_hex("CB05" + rest)},
        {"FAMILY-02.CAR", card_from_hex("CB02" + rest)},
    };
    static std::vector<std::string> names;
    names.clear();
    for (const Card& card : cards) {
        write_file(directory / card.name, car_text(card.bits));
        names.push_back(card.name);
    }
    return names;
}

// A run of one of the programs: its arguments and the settings it runs under.
struct ProgramRun {
    ProgramRun(const char* program_path, Arguments program_arguments, Environment run_settings,
               std::string answers = "")
        : program(program_path),
          arguments(std::move(program_arguments)),
          settings(std::move(run_settings)),
          input(std::move(answers)) {}
    const char* program;
    Arguments arguments;
    Environment settings;
    std::string input;  // the dialogue's answers: its screens are French in every language
};

RedirectedResult run_in(const std::filesystem::path& directory, const Environment& language,
                        const ProgramRun& run) {
    Environment env = language;
    env.insert(run.settings.begin(), run.settings.end());
    return run_captured(directory, env, run.input, run.program, run.arguments, {}, {});
}

// Every output the programs give people but the dialogue.
std::vector<ProgramRun> every_output_for_people(const std::vector<std::string>& cards) {
    const char* const decoder = TORVELIN_DECODE_BINARY;
    std::vector<ProgramRun> runs{{decoder, {"--help"}, {}},
                                 {decoder, {"--table", "."}, {}},
                                 {decoder, {"--html", "."}, {}},
                                 {decoder, {"--svg", "BROKEN.CAR"}, {}},
                                 {decoder, {"--svg", "ABROAD.CAR"}, {}},
                                 {decoder, {"--svg", "SAID-40.CAR"}, {}},
                                 {decoder, {"--svg", "--compare", "USED.CAR", "BROKEN.CAR"}, {}},
                                 {decoder, {"--svg", "USED.CAR", "FRESH.CAR"}, {}}};
    for (const std::string& card : cards) runs.push_back({decoder, {card}, {}});
    for (const Arguments& arguments : std::vector<Arguments>{
             {"--compare", "USED.CAR", "BROKEN.CAR"},
             {"--compare", "USED.CAR", "USED.CAR"},
             {"--compare", "ABROAD.CAR", "FAMILY-02.CAR"},
             {"--compare", "USED.CAR", "FRESH.CAR"},
             // The lines of standard error.
             {"--bogus"},
             {},
             {"--compare", "USED.CAR"},
             {"--compare", "--table", "USED.CAR", "FRESH.CAR"},
             {"--json", "--table", "USED.CAR"},
             {"--svg", "--table", "USED.CAR"},
             {"--html", "--json", "USED.CAR"},
             {"--output"},
             {"--output", "EMPTY", "USED.CAR"},
             {"--table", "EMPTY"},
             {"NONE.CAR"},
             {"JUNK.CAR"},
             {"SHORT.CAR"},
         })
        runs.push_back({decoder, arguments, {}});
    const char* const dialogue = TORVELIN_BINARY;
    runs.push_back({dialogue, {"--help"}, {}});
    runs.push_back({dialogue, {"--bogus"}, {}});
    // The settings it refuses before its first screen, and what it finds during a reading.
    for (const Environment& settings : std::vector<Environment>{
             {{"TORVELIN_PORT", "sim:NONE.CAR"}},
             {{"TORVELIN_PORT", "sim:JUNK.CAR"}},
             {{"TORVELIN_PORT", "bogus"}},
             {{"TORVELIN_PORT", "ftdi:"}},
             {{"TORVELIN_PORT", "ftdi:i:x:y"}},
             {{"TORVELIN_PORT", "devport"}, {"TORVELIN_DEVPORT_BASES", "0x60"}},
             {{"TORVELIN_PORT", "devport"}, {"TORVELIN_DEVPORT_BASES", "zero"}},
             {{"TORVELIN_PORT", "gpio:"}},
             {{"TORVELIN_PORT", "ppdev:"}},
             {{"TORVELIN_PORT", "ppdev:NONE"}},
             {{"TORVELIN_PORT", "ppdev:JUNK.CAR"}},
             {{"TORVELIN_PORT", "sim:"}, {"TORVELIN_PORT_PACE", "soon"}},
             {{"TORVELIN_PORT", "sim:"}, {"TORVELIN_PORT_LOG", "NONE/LOG"}},
             {{"TORVELIN_PORT", "gpio:x"}, {"TORVELIN_GPIO_LINES", "reset=1,reset=2"}},
             {{"TORVELIN_PORT", "gpio:x"}, {"TORVELIN_GPIO_LINES", "bell=1"}},
             {{"TORVELIN_PORT", "gpio:x"}, {"TORVELIN_GPIO_LINES", "reset"}},
             {{"TORVELIN_PORT", "gpio:x"}, {"TORVELIN_GPIO_LINES", "reset=1:up"}},
             {{"TORVELIN_PORT", "gpio:x"}, {"TORVELIN_GPIO_LINES", "reset=27"}},
         })
        runs.push_back({dialogue, {}, settings});
    runs.push_back({dialogue, {}, {{"TORVELIN_PORT", "sim:ZEROS.CAR"}}, testing_support::one_card});
    return runs;
}

// The texts of a picture or a page (SVG, HTML), one a line: what lies between their tags, out of
// their style sheets and patterns; any other output as it is.
std::string texts_of(const std::string& output) {
    if (!output.starts_with("<")) return output;
    std::string texts;
    std::size_t at = 0;
    while (at < output.size()) {
        const std::size_t open = output.find('<', at);
        texts += output.substr(at, open - at) + "\n";
        if (open == std::string::npos) break;
        std::size_t close = output.find('>', open);
        for (const std::string block : {"style", "defs", "script"}) {
            if (output.compare(open + 1, block.size(), block) == 0)
                close = output.find("</" + block + ">", open);
        }
        at = close == std::string::npos ? output.size() : output.find('>', close) + 1;
    }
    return texts;
}

// The columns of a line (its parts between runs of blanks), each holding words once the file
// names, the options and the words that French shares with English ("bit", "position") are
// taken out of it: none of them may be the same in French as in English.
std::vector<std::string> worded_columns(const std::string& line,
                                        const std::vector<std::string>& names) {
    std::vector<std::string> columns;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t gap = line.find("  ", at);
        columns.push_back(line.substr(at, gap == std::string::npos ? gap : gap - at));
        at = gap == std::string::npos ? line.size() : line.find_first_not_of(' ', gap);
    }
    const auto has_words = [&names](std::string text) {
        std::vector<std::string> taken = names;
        taken.insert(taken.end(),
                     {"--compare", "--table", "--json", "--csv", "--svg", "--html", "--output",
                      "--help", "--version", "--bogus", "bits", "bit", "position", "verdict"});
        for (const std::string& name : taken)
            for (std::size_t found; (found = text.find(name)) != std::string::npos;)
                text.erase(found, name.size());
        // A word of three letters or more that is no hexadecimal figure ("CBh") and no
        // variable's name ("TORVELIN_PORT_LOG").
        std::string word;
        for (const char c : text + " ") {
            if (std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_') {
                word += c;
                continue;
            }
            const bool figure = word.ends_with('h') &&
                                word.find_first_not_of("0123456789ABCDEF", 0) == word.size() - 1;
            const bool variable = word.find('_') != std::string::npos;
            if (word.size() >= 3 && !figure && !variable) return true;
            word.clear();
        }
        return false;
    };
    std::erase_if(columns, [&](const std::string& column) { return !has_words(column); });
    return columns;
}

TEST(UsersLanguage, EveryTextForPeopleIsFrenchUnderAFrenchLocale) {
    TemporaryDirectory directory;
    const std::vector<std::string> cards = write_every_kind_of_card(directory.path());
    std::filesystem::create_directory(directory.path() / "EMPTY");
    write_file(directory.path() / "JUNK.CAR", "0101\n01x1\n");
    write_file(directory.path() / "SHORT.CAR", std::string(255, '1'));
    write_file(directory.path() / "ZEROS.CAR", std::string(256, '0'));
    std::vector<std::string> names = cards;
    names.insert(names.end(), {"torvelin-decode", "torvelin", "EMPTY", "NONE.CAR", "JUNK.CAR",
                               "SHORT.CAR", "ZEROS.CAR", "./", "TORVELIN_PORT", "sim:"});
    for (const ProgramRun& run : every_output_for_people(cards)) {
        std::string command = run.program;
        for (const std::string& argument : run.arguments) command += " " + argument;
        for (const auto& [name, value] : run.settings) command += " " + name + "=" + value;
        SCOPED_TRACE(command);
        const RedirectedResult in_english = run_in(directory.path(), english, run);
        const RedirectedResult in_french = run_in(directory.path(), french, run);
        EXPECT_EQ(in_french.exit_status, in_english.exit_status);
        EXPECT_FALSE(in_english.output.empty() && in_english.errors.empty());
        std::vector<std::pair<std::string, std::string>> said{
            {in_english.errors, in_french.errors}};
        if (run.input.empty())
            said.emplace_back(texts_of(in_english.output), texts_of(in_french.output));
        for (const auto& [said_in_english, said_in_french] : said) {
            std::set<std::string> english_columns;
            for (const std::string& line : lines_of(said_in_english))
                for (const std::string& column : worded_columns(line, names))
                    english_columns.insert(column);
            for (const std::string& line : lines_of(said_in_french))
                for (const std::string& column : worded_columns(line, names))
                    EXPECT_FALSE(english_columns.contains(column))
                        << "left in English: " << column << "\n"
                        << said_in_french;
        }
    }
}

TEST(UsersLanguage, JsonAndCsvAreTheSameInEveryLanguage) {
    TemporaryDirectory directory;
    write_every_kind_of_card(directory.path());
    for (const Arguments& arguments : std::vector<Arguments>{
             {"--json", "."},
             {"--table", "--csv", "."},
             {"--compare", "--json", "USED.CAR", "BROKEN.CAR"},
         }) {
        SCOPED_TRACE(arguments.front());
        const RedirectedResult in_english = decode_in(directory.path(), english, arguments);
        const RedirectedResult in_french = decode_in(directory.path(), french, arguments);
        EXPECT_FALSE(in_english.output.empty());
        EXPECT_EQ(in_french.output, in_english.output);
        // And the French run did speak French: its help is French.
        EXPECT_NE(decode_in(directory.path(), french, {"--help"}).output,
                  decode_in(directory.path(), english, {"--help"}).output);
    }
}

// The language is the one the locale's variables name, the first set of LC_ALL, LC_MESSAGES and
// LANG, in its character set; where the locale names none with a catalogue, English.
TEST(UsersLanguage, TheLocaleChoosesTheLanguageAndItsCharacterSet) {
    struct Case {
        Environment settings;
        const char* first_line;  // of --help, in UTF-8
        bool latin1;             // the bytes are ISO-8859-1
    } const cases[] = {
        {{{"LANG", "fr_FR.UTF-8"}},
         "Utilisation : torvelin-decode [--json] FICHIER|DOSSIER...",
         false},
        {{{"LANG", "C.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}},
         "Utilisation : torvelin-decode [--json] FICHIER|DOSSIER...",
         false},
        {{{"LANG", "fr_FR.UTF-8"}, {"LC_ALL", "C.UTF-8"}},
         "Usage: torvelin-decode [--json] FILE|DIRECTORY...",
         false},
        {{{"LANG", "fr_FR.ISO-8859-1"}},
         "Utilisation : torvelin-decode [--json] FICHIER|DOSSIER...",
         true},
        // A language with no catalogue, and a locale the machine does not have.
        {{{"LANG", "fr_FR.UTF-8"}, {"LANGUAGE", "de"}},
         "Usage: torvelin-decode [--json] FILE|DIRECTORY...",
         false},
        {{{"LANG", "xx_YY.UTF-8"}}, "Usage: torvelin-decode [--json] FILE|DIRECTORY...", false},
    };
    TemporaryDirectory directory;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings.begin()->second);
        const RedirectedResult result =
            decode_in(directory.path(), in_locale(c.settings), {"--help"});
        EXPECT_EQ(result.exit_status, 0);
        const std::string help = result.output;
        EXPECT_EQ(help.substr(0, help.find('\n')), c.first_line);
        // "première" in the first paragraph, é as one byte in Latin-1 and as two in UTF-8.
        if (help.starts_with("Utilisation")) {
            EXPECT_NE(help.find(c.latin1 ? "premi\xE8re" : "premi\xC3\xA8re"), std::string::npos)
                << help;
        }
    }
}

// A picture and a page say they are UTF-8: their French is UTF-8 under a Latin-1 locale too,
// while the text report takes the locale's character set.
TEST(UsersLanguage, PicturesAndPagesAreUtf8UnderALatin1Locale) {
    TemporaryDirectory directory;
    write_every_kind_of_card(directory.path());
    const Environment latin1 = in_locale({{"LANG", "fr_FR.ISO-8859-1"}});
    for (const Arguments& arguments :
         std::vector<Arguments>{{"--svg", "USED.CAR"},
                                {"--html", "."},
                                {"--svg", "--compare", "USED.CAR", "FRESH.CAR"}}) {
        SCOPED_TRACE(arguments.front());
        const std::string out =
            run_in(directory.path(), latin1, {TORVELIN_DECODE_BINARY, arguments, {}}).output;
        EXPECT_TRUE(out.find("encoding=\"UTF-8\"") != std::string::npos ||
                    out.find("charset=\"utf-8\"") != std::string::npos);
        EXPECT_NE(out.find("g\xC3\xA9n\xC3\xA9ration"), std::string::npos) << out.substr(0, 400);
        EXPECT_EQ(out.find("g\xE9n\xE9ration"), std::string::npos);
    }
    const std::string report =
        run_in(directory.path(), latin1, {TORVELIN_DECODE_BINARY, {"USED.CAR"}, {}}).output;
    EXPECT_NE(report.find("g\xE9n\xE9ration"), std::string::npos) << report;
}

// Help and reports are read in a terminal of 80 columns, in every language: help within 80, a
// report's lines within 79, as the report wraps them.
TEST(UsersLanguage, HelpAndReportsFitTheTerminalInEveryLanguage) {
    TemporaryDirectory directory;
    const std::vector<std::string> cards = write_every_kind_of_card(directory.path());
    const auto widest = [](const std::string& text) {
        std::size_t widest_line = 0;
        for (const std::string& line : lines_of(text)) {
            widest_line = std::max<std::size_t>(
                widest_line, std::count_if(line.begin(), line.end(), [](char c) {
                    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
                }));
        }
        return widest_line;
    };
    for (const Environment& env : {english, french}) {
        for (const char* program : {TORVELIN_DECODE_BINARY, TORVELIN_BINARY}) {
            SCOPED_TRACE(program);
            EXPECT_LE(widest(run_in(directory.path(), env, {program, {"--help"}, {}}).output), 80u);
        }
        for (const std::string& card : cards) {
            SCOPED_TRACE(card);
            EXPECT_LE(
                widest(run_in(directory.path(), env, {TORVELIN_DECODE_BINARY, {card}, {}}).output),
                79u);
        }
    }
}

// The dialogue is French whatever the locale: its screens, its transcript and its file are the
// same bytes under a French locale as under any other.
TEST(UsersLanguage, TheDialogueIsTheSameInEveryLanguage) {
    std::vector<RedirectedResult> results;
    std::vector<std::string> files;
    for (const Environment& language :
         {english, french, in_locale({{"LANG", "fr_FR.ISO-8859-1"}})}) {
        TemporaryDirectory directory;
        Environment env = language;
        env["TORVELIN_PORT"] = "sim:" + testing_support::sample_card().string();
        results.push_back(
            testing_support::run_redirected(directory.path(), env, testing_support::one_card));
        files.push_back(testing_support::read_file(directory.path() / "CARTE.CAR"));
    }
    EXPECT_EQ(results[0].exit_status, 0) << results[0].errors;
    EXPECT_NE(results[0].output.find("disponible"), std::string::npos) << results[0].output;
    for (std::size_t i = 1; i < results.size(); ++i) {
        EXPECT_EQ(results[i].exit_status, results[0].exit_status);
        EXPECT_EQ(results[i].output, results[0].output);
        EXPECT_EQ(results[i].errors, results[0].errors);
        EXPECT_EQ(files[i], files[0]);
    }
}

}  // namespace
}  // namespace torvelin
