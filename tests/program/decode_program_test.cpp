// The decoder as its users run it: on files and directories of card images in a fresh directory,
// its standard output read back as text, as JSON by a JSON parser and as CSV by a CSV reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/card_images.hpp"
#include "tests/support/csv_reader.hpp"
#include "tests/support/program_runs.hpp"

namespace torvelin {
namespace {

using testing_support::car_text;
using testing_support::card_from_hex;
using testing_support::flipped;
using testing_support::fresh_card;
using testing_support::published_card;
using testing_support::read_file;
using testing_support::run_decoder;
using testing_support::sample_file;
using testing_support::TemporaryDirectory;
using testing_support::with_bits;
using testing_support::write_file;

// This card differs from the published sample in a single bit. Byte 2 is 83h (1000 0011) instead
// of 03h (0000 0011), so only bit 9 changes, and that alone makes the decoder treat it as another
// country's card. The comparison test relies on this: bit 9 is the row it looks for.
const decode::CardBits other_country =
    card_from_hex("CB839404 CF241018 CF811006 FFFFFFFF FFFFFFF0 00000000 00000000 000000FF");
// Bits 249 to 256 are byte 32, which goes from FFh to 00h. The units still say that nothing is
// left, so the card breaks just the rule that an empty card carries the used-up mark.
const decode::CardBits mark_missing = with_bits(published_card, 249, 256, false);

// The card images of a small collection, each under its name in the directory.
void write_collection(const std::filesystem::path& directory) {
    // The files are not created in name order, while the table of a directory is expected in name
    // order. Several tests name these files or compare whole outputs made from them, so a card
    // added, renamed or changed here alters their expected rows and exit statuses.
    write_file(directory / "B-USED.CAR", car_text(published_card));
    write_file(directory / "A-FRESH.CAR", car_text(fresh_card));
    write_file(directory / "C-ABROAD.CAR", car_text(other_country));
    write_file(directory / "D-NOMARK.CAR", car_text(mark_missing));
}

// Matches a whole line and not a part of one. The newline put before the text lets its first line
// match like the others, and the one after the line refuses a longer line with the same start. A
// last line without a line end is not found.
bool has_line(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// The expected lines can be worked out from the bytes. CBh is 1 10010 11, so bits 2-6 store 18,
// and the next three bytes, 03 94 04, hold 6 + 5 + 7 = 18 zeros. For word 3, CFh stores 10011,
// which is 19, and 81 10 06 holds 6 + 7 + 6 = 19 zeros. The numbers before the rows of bytes are
// hexadecimal offsets: 18 is 24, the row of bytes 25 to 32.
TEST(DecodeProgram, ReportOfThePublishedSampleSaysWhatTheCardHolds) {
    TemporaryDirectory directory;
    const auto result = run_decoder(directory.path(), {sample_file("used-50-units.car").string()});
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    EXPECT_EQ(result.errors, "");
    const std::string& out = result.output;
    for (const std::string line : {
             "  bytes        00: CB 03 94 04 CF 24 10 18",
             "               18: 00 00 00 00 00 00 00 FF",
             "  kind         French first-generation card (family 03h)",
             "  check word 1 correct: bits 2-6 store 18, bits 9-32 hold 18 zeros",
             "  check word 3 correct: bits 66-70 store 19, bits 73-96 hold 19 zeros",
             "  face value   50 units (value code 06h)",
             "  used up      yes (byte 32 is FFh)",
             "  rules        all hold",
         }) {
        EXPECT_TRUE(has_line(out, line)) << line << "\n" << out;
    }
    // The sentence is folded in the report, so the search text includes the line break and the 15
    // spaces that indent its continuation. A change of wording or width that moves the fold breaks
    // this check.
    EXPECT_NE(out.find("50 units used, 0\n               units left"), std::string::npos) << out;
    // The fields not known for certain are shown raw, with their bits, and said to be so.
    EXPECT_NE(out.find("bits 81-84      programming voltage         0001 (1h)\n"
                       "                    not certain: "),
              std::string::npos)
        << out;
    // The length is counted in bytes, which equals the columns on screen only as long as the
    // report is plain ASCII.
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

// One card carries two independent faults, and the report must name both, in detail and again in
// the verdict. The wanted texts include the line ends and the indent of a folded line, so they fix
// the layout as well as the words.
TEST(DecodeProgram, FaultsOfACardAreSaidInPlainWords) {
    TemporaryDirectory directory;
    // Bit 20 is among the bits counted by check word 1 but not among bits 2-6 that store the
    // count: flipping it from 1 to 0 raises the zeros from 17 to 18 while 17 stays stored. Bit 180
    // is a lone 1 far beyond the fresh card's run, which stops before bit 107.
    write_file(directory.path() / "BAD.CAR",
               car_text(flipped(with_bits(fresh_card, 180, 180, true), 20)));
    const auto result = run_decoder(directory.path(), {"BAD.CAR"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_NE(
        result.output.find("  check word 1 WRONG: bits 2-6 store 17, bits 9-32 hold 18 zeros\n"),
        std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("  rule fails   the 1s of bits 97-248 are not one unbroken run "
                                 "from bit 97: bit\n               180 is 1 after bit 107 is 0\n"),
              std::string::npos)
        << result.output;
    EXPECT_NE(
        result.output.find("  verdict      INCONSISTENT: check word 1 wrong, units not one run\n"),
        std::string::npos)
        << result.output;
}

// The status is 0 when every card is sound, 1 when each file could be read but a card fails its
// checks or is of another kind, and 2 for a usage error or a file that is no card image. Status 2
// wins wherever the bad file stands: JUNK.CAR comes before a sound card, NONE.CAR after one.
TEST(DecodeProgram, ExitStatusTellsWhetherEveryCardIsSound) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        int status;
        const char* error;  // the start of standard error, or "" for none
    } const cases[] = {
        {"fresh and used cards", {"A-FRESH.CAR", "B-USED.CAR"}, 0, ""},
        {"another country's card", {"A-FRESH.CAR", "C-ABROAD.CAR"}, 1, ""},
        {"no used-up mark", {"D-NOMARK.CAR"}, 1, ""},
        {"a file that is no image",
         {"JUNK.CAR", "A-FRESH.CAR"},
         2,
         "torvelin-decode: card image JUNK.CAR: character 'x' at line 2, column 3 is no digit\n"},
        {"a short image",
         {"SHORT.CAR"},
         2,
         "torvelin-decode: card image SHORT.CAR: 255 binary digits; a card image holds 256 binary "
         "digits or 64 hexadecimal digits\n"},
        {"a missing file among sound ones",
         {"B-USED.CAR", "NONE.CAR"},
         2,
         "torvelin-decode: card image NONE.CAR: No such file or directory\n"},
        {"no file at all", {}, 2, "torvelin-decode: no card image given"},
        {"an empty directory",
         {"--table", "EMPTY"},
         2,
         "torvelin-decode: EMPTY: no card image in this directory\n"},
        {"an unknown option", {"--jsn", "B-USED.CAR"}, 2, "torvelin-decode: unknown option --jsn"},
        {"--compare with a read that is no image",
         {"--compare", "B-USED.CAR", "JUNK.CAR"},
         2,
         "torvelin-decode: card image JUNK.CAR: character 'x' at line 2, column 3 is no digit\n"},
        {"--compare with one file",
         {"--compare", "B-USED.CAR"},
         2,
         "torvelin-decode: --compare needs two card images, 1 given"},
    };
    TemporaryDirectory directory;
    write_collection(directory.path());
    write_file(directory.path() / "JUNK.CAR", "0101\n01x1\n");
    // Each character is a valid digit, so only the length, one short of 256, can make this image
    // fail.
    write_file(directory.path() / "SHORT.CAR", std::string(255, '1'));
    std::filesystem::create_directory(directory.path() / "EMPTY");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = run_decoder(directory.path(), c.files);
        EXPECT_EQ(result.exit_status, c.status);
        // The copy into a string gives the expected text a length, so that only the start of the
        // message is compared; what follows that start is left open, for example after the unknown
        // option's name.
        const std::string error = c.error;
        if (error.empty()) {
            EXPECT_EQ(result.errors, "");
        } else {
            // A fault is one line.
            EXPECT_EQ(result.errors.substr(0, error.size()), error);
            // The first newline must also be the last character. On an empty text both sides would
            // be the largest size value and this check would pass, so it depends on the comparison
            // of the start just before it.
            EXPECT_EQ(result.errors.find('\n'), result.errors.size() - 1) << result.errors;
        }
    }
}

// The check words and units are read only on a French card. For another kind the report gives the
// reason and the raw bytes, and the words "check word" must not appear at all.
TEST(DecodeProgram, OtherKindIsNamedWithItsBytesShownRaw) {
    TemporaryDirectory directory;
    write_collection(directory.path());
    const auto result = run_decoder(directory.path(), {"C-ABROAD.CAR"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_NE(
        result.output.find("  kind         not a French first-generation card: byte 2 is 83h"),
        std::string::npos)
        << result.output;
    // The row at offset 08 holds bytes 9 to 16, here the third and fourth groups of the constant.
    EXPECT_NE(result.output.find("               08: CF 81 10 06 FF FF FF FF\n"),
              std::string::npos);
    EXPECT_EQ(result.output.find("check word"), std::string::npos);
}

// The output is one JSON object per line, in the order of the arguments, so each line is parsed by
// itself. The status is 1 only because C-ABROAD.CAR is in the list.
TEST(DecodeProgram, JsonGivesOneObjectPerFileWithNumbersAndBitStrings) {
    TemporaryDirectory directory;
    write_collection(directory.path());
    // The same card as B-USED.CAR, written as 64 hexadecimal digits with uneven spacing and line
    // breaks. The loop below expects equal values from both forms, so spaces and line ends must
    // not count as digits.
    write_file(directory.path() / "USED.HEX",
               "CB039404CF241018CF811006FFFFFFFF\nFFFFFFF0 00000000 00000000 000000FF\n");
    const auto result =
        run_decoder(directory.path(), {"--json", "B-USED.CAR", "C-ABROAD.CAR", "USED.HEX"});
    EXPECT_EQ(result.exit_status, 1) << result.errors;
    std::vector<nlohmann::json> objects;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);)
        objects.push_back(nlohmann::json::parse(line));
    // Stops the test here if an object is missing, since the code below indexes up to objects[2].
    ASSERT_EQ(objects.size(), 3u);

    for (const nlohmann::json& used : {objects[0], objects[2]}) {
        EXPECT_EQ(used["kind"], "french-first-generation");
        EXPECT_EQ(used["consistent"], true);
        EXPECT_EQ(used["family"], 3);
        EXPECT_EQ(used["value_code"], 6);
        EXPECT_EQ(used["face_value"], 50);
        // The 1s are the 32 of FFFFFFFF and the 28 of FFFFFFF0, 60 in all. Ten of them are not
        // units used, as on the fresh card, whose run of ten counts as 0 used: 60 - 10 = 50 used,
        // and 50 - 50 = 0 left.
        EXPECT_EQ(used["ones"], 60);
        EXPECT_EQ(used["units_used"], 50);
        EXPECT_EQ(used["units_left"], 0);
        EXPECT_EQ(used["used_up_mark"], 255);
        EXPECT_EQ(used["used_up"], true);
        EXPECT_EQ(used["failed_rules"], nlohmann::json::array());
        ASSERT_EQ(used["check_words"].size(), 3u);
        // Index 1 is check word 2: its byte CFh stores 19, and the bytes 24 10 18 from bit 41 on
        // hold 6 + 7 + 6 = 19 zeros.
        EXPECT_EQ(used["check_words"][1]["stored"], 19);
        EXPECT_EQ(used["check_words"][1]["found"], 19);
        EXPECT_EQ(used["check_words"][1]["counted_bits"]["first"], 41);
        EXPECT_EQ(used["bits"].get<std::string>().size(), 256u);
        // The first 16 bits are the bytes CBh and 03h, with the highest bit of each byte first.
        EXPECT_EQ(used["bits"].get<std::string>().substr(0, 16), "1100101100000011");
        EXPECT_EQ(used["hex"], "CB039404CF241018CF811006FFFFFFFFFFFFFFF00000000000000000000000FF");
        // The entry is found by its place in the list, so a field added or moved ahead of it
        // shifts this index. Bits 81-84 are the upper half of byte 11, 10h, hence 0001.
        const nlohmann::json& voltage = used["not_certain"][8];
        EXPECT_EQ(voltage["field"], "programming voltage");
        EXPECT_EQ(voltage["bits"], "0001");
        EXPECT_EQ(voltage["ranges"][0]["first"], 81);
    }
    EXPECT_EQ(objects[0]["file"], "B-USED.CAR");
    EXPECT_EQ(objects[1]["kind"], "other-country");
    EXPECT_EQ(objects[1]["consistent"], false);
    EXPECT_FALSE(objects[1].contains("check_words"));
}

// The card has no units left and no used-up mark, and exactly one rule must report it. The whole
// output is parsed at once, which works only if it holds a single object.
TEST(DecodeProgram, JsonNamesEachFailedRule) {
    TemporaryDirectory directory;
    write_collection(directory.path());
    const auto result = run_decoder(directory.path(), {"--json", "D-NOMARK.CAR"});
    EXPECT_EQ(result.exit_status, 1);
    const nlohmann::json card = nlohmann::json::parse(result.output);
    ASSERT_EQ(card["failed_rules"].size(), 1u);
    EXPECT_EQ(card["failed_rules"][0]["rule"], "no-units-left-not-marked");
    EXPECT_EQ(card["used_up"], false);
    EXPECT_EQ(card["units_left"], 0);
}

// The columns stay aligned on a terminal when a name holds accented letters (UTF-8).
TEST(DecodeProgram, TableOfADirectoryListsItsCardsInNameOrder) {
    // The last name takes 19 columns but 21 bytes, because each accented letter is two bytes in
    // UTF-8. The second column starts after 19 + 2 = 21 columns in every row, so padding by bytes
    // would shift the rows.
    TemporaryDirectory directory;
    std::filesystem::create_directory(directory.path() / "box");
    write_collection(directory.path() / "box");
    write_file(directory.path() / "box" / "E-carte-\xc3\xa9t\xc3\xa9.CAR", car_text(fresh_card));
    const auto result = run_decoder(directory.path(), {"--table", "box"});
    EXPECT_EQ(result.exit_status, 1);
    const std::string expected =
        "file                 kind                     face value  units left  used up  checks\n"
        "box/A-FRESH.CAR      French first generation  120         120         no       ok\n"
        "box/B-USED.CAR       French first generation  50          0           yes      ok\n"
        "box/C-ABROAD.CAR     other country (83h)      -           -           -        not "
        "checked\n"
        "box/D-NOMARK.CAR     French first generation  50          0           no       no units "
        "left, not marked\n"
        "box/E-carte-\xc3\xa9t\xc3\xa9.CAR  French first generation  120         120         no"
        "       ok\n";
    EXPECT_EQ(result.output, expected);
}

// Files named one by one keep the order of the command line, even when it is not the order of
// names. A comma and quotes in a name must survive the quoting of CSV, and values that do not
// apply are empty fields here, where the table shows a dash.
TEST(DecodeProgram, CsvReadsBackInTheOrderOfTheFilesGiven) {
    TemporaryDirectory directory;
    write_collection(directory.path());
    write_file(directory.path() / "odd, \"name\".car", car_text(fresh_card));
    const auto result = run_decoder(directory.path(), {"--csv", "C-ABROAD.CAR", "odd, \"name\".car",
                                                       "B-USED.CAR", "D-NOMARK.CAR"});
    EXPECT_EQ(result.exit_status, 1);
    const std::vector<testing_support::CsvRecord> expected{
        {"file", "kind", "face_value", "units_left", "used_up", "checks"},
        {"C-ABROAD.CAR", "other country (83h)", "", "", "", "not checked"},
        {"odd, \"name\".car", "French first generation", "120", "120", "no", "ok"},
        {"B-USED.CAR", "French first generation", "50", "0", "yes", "ok"},
        {"D-NOMARK.CAR", "French first generation", "50", "0", "no", "no units left, not marked"},
    };
    EXPECT_EQ(testing_support::read_csv(result.output), expected) << result.output;
}

TEST(DecodeProgram, CompareSaysWhetherTwoReadsAgree) {
    TemporaryDirectory directory;
    write_collection(directory.path());
    write_file(directory.path() / "AGAIN.CAR", car_text(published_card));
    // Bit 45 is a 0 among bits 41-64. Turned into a 1, it leaves 18 zeros against the 19 stored,
    // so the second read fails check word 2 while the first passes.
    write_file(directory.path() / "SLIP.CAR", car_text(flipped(published_card, 45)));

    const auto same = run_decoder(directory.path(), {"--compare", "B-USED.CAR", "AGAIN.CAR"});
    EXPECT_EQ(same.exit_status, 0);
    EXPECT_NE(same.output.find("The reads agree: all 256 bits are the same.\n"), std::string::npos);

    const auto slip = run_decoder(directory.path(), {"--compare", "B-USED.CAR", "SLIP.CAR"});
    EXPECT_EQ(slip.exit_status, 1);
    // Each read's own checks tell which of the two is the bad one.
    EXPECT_NE(slip.output.find("first read   B-USED.CAR: French first generation; checks: ok\n"
                               "second read  SLIP.CAR: French first generation; checks: check "
                               "word 2 wrong\n"),
              std::string::npos)
        << slip.output;
    EXPECT_NE(slip.output.find("The reads differ in 1 bit of 256:\n"
                               "  bit  line  group  position  first  second  field\n"
                               "   45     2      4         1      0       1  serial number digits "
                               "(not certain), counted by check word 2\n"),
              std::string::npos)
        << slip.output;

    const auto kinds = run_decoder(directory.path(), {"--compare", "B-USED.CAR", "C-ABROAD.CAR"});
    EXPECT_EQ(kinds.exit_status, 1);
    EXPECT_NE(kinds.output.find("The reads are not of the same kind of card.\n"),
              std::string::npos);
    // The newline at the start of the wanted text ties it to the beginning of a row, so the
    // aligned bit number is checked too.
    EXPECT_NE(kinds.output.find("\n    9     1      3         1      0       1  family, counted by "
                                "check word 1\n"),
              std::string::npos)
        << kinds.output;

    // With both options the comparison is one object, holding a verdict on each read and the list
    // of differing bits.
    const auto json =
        run_decoder(directory.path(), {"--compare", "--json", "B-USED.CAR", "SLIP.CAR"});
    const nlohmann::json comparison = nlohmann::json::parse(json.output);
    EXPECT_EQ(comparison["agree"], false);
    EXPECT_EQ(comparison["first"]["consistent"], true);
    EXPECT_EQ(comparison["second"]["consistent"], false);
    ASSERT_EQ(comparison["differences"].size(), 1u);
    const nlohmann::json& difference = comparison["differences"][0];
    EXPECT_EQ(difference["bit"], 45);
    EXPECT_EQ(difference["line"], 2);
    EXPECT_EQ(difference["group"], 4);
    EXPECT_EQ(difference["position"], 1);
    EXPECT_EQ(difference["field"], "serial number digits");
    EXPECT_EQ(difference["field_certain"], false);
    EXPECT_EQ(difference["counted_by_word"], 2);
}

// Printable ASCII and line ends only: what a terminal shows as it is and never acts on.
bool only_printable_lines(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 80h up are refused as well, so a text with any accented letter fails. That
        // suits these tests, whose names must come out entirely as ASCII.
        return c == '\n' || (byte >= 0x20 && byte < 0x7F);
    });
}

// File names that would set the terminal's title, rewrite or forge a row of the table: wherever
// they reach a terminal or a table they are shown with their control characters as escapes, so
// each card keeps one row of its own; only JSON carries the exact bytes.
TEST(DecodeProgram, HostileFileNamesAreShownVisiblyInEveryOutputButJson) {
    struct HostileName {
        std::string name;
        std::string shown;
    } const names[] = {
        {"A\x1b]0;owned\x07.CAR", "A\\x1b]0;owned\\a.CAR"},
        {"B\x1b[2K\x1b[1A.CAR", "B\\x1b[2K\\x1b[1A.CAR"},
        {"C.CAR\rGOOD.CAR", "C.CAR\\rGOOD.CAR"},
        {"D.CAR\nforged  French first generation  50  0  yes  ok",
         "D.CAR\\nforged  French first generation  50  0  yes  ok"},
        {"E.CAR\b\b\b\bok", "E.CAR\\b\\b\\b\\bok"},
        {"F\x7f.CAR", "F\\x7f.CAR"},
        {"G\xc2\x9b"
         "2J.CAR",
         "G\\u009b2J.CAR"},
        {"H\x9b"
         "2J\xff.CAR",
         "H\\x9b2J\\xff.CAR"},
    };
    TemporaryDirectory directory;
    const std::filesystem::path box = directory.path() / "box";
    std::filesystem::create_directory(box);
    // Only the card whose name starts with C lacks its mark, so its row has a verdict unlike the
    // others, and a carriage return that hid it would be noticed.
    for (const HostileName& hostile : names)
        write_file(box / hostile.name,
                   car_text(hostile.name[0] == 'C' ? mark_missing : published_card));
    // This file stays outside the box directory, so it adds no row to the table or the CSV.
    const std::string unreadable = "Z\x1b]2;x\x07\r.CAR";
    write_file(directory.path() / unreadable, "not a card\n");

    const auto table = run_decoder(directory.path(), {"--table", "box"});
    EXPECT_TRUE(only_printable_lines(table.output)) << table.output;
    // One line for the header and one for each of the eight names: a newline let through from the
    // fourth name would make a tenth line.
    EXPECT_EQ(std::count(table.output.begin(), table.output.end(), '\n'), 1 + std::size(names));
    const auto csv = run_decoder(directory.path(), {"--csv", "box"});
    const std::vector<testing_support::CsvRecord> rows = testing_support::read_csv(csv.output);
    ASSERT_EQ(rows.size(), 1 + std::size(names)) << csv.output;
    // The names are listed in the order A to H, which is also the order of the directory's rows,
    // so name i is in record i + 1, after the header. A new entry must keep that order.
    for (std::size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(names[i].shown);
        // The newline before and the two spaces after mean that the shown name starts a row and is
        // followed by the gap between columns.
        EXPECT_NE(table.output.find("\nbox/" + names[i].shown + "  "), std::string::npos)
            << table.output;
        EXPECT_EQ(rows[i + 1][0], "box/" + names[i].shown);
        const auto report = run_decoder(directory.path(), {"box/" + names[i].name});
        EXPECT_TRUE(only_printable_lines(report.output)) << report.output;
        EXPECT_EQ(report.output.rfind("box/" + names[i].shown + "\n", 0), 0u) << report.output;
        const auto json = run_decoder(directory.path(), {"--json", "box/" + names[i].name});
        // The name starting with H holds bytes that are not valid UTF-8, which the JSON parser
        // rejects in a string, so the exact bytes are compared only for the others.
        if (names[i].name[0] != 'H') {
            EXPECT_EQ(nlohmann::json::parse(json.output)["file"], "box/" + names[i].name);
        }
    }
    // The bad card's row keeps its own verdict: nothing after its name returned to the row's start.
    const std::size_t bad_row = table.output.find("\nbox/C.CAR\\rGOOD.CAR ");
    ASSERT_NE(bad_row, std::string::npos) << table.output;
    // Cuts out the row without its line ends. If the newline before it is at 100 and the next at
    // 180, the row starts at 101 and has 180 - 100 - 1 = 79 characters.
    const std::string row =
        table.output.substr(bad_row + 1, table.output.find('\n', bad_row + 1) - bad_row - 1);
    EXPECT_TRUE(row.ends_with("  no units left, not marked")) << row;

    const auto compared = run_decoder(
        directory.path(), {"--compare", "box/" + names[0].name, "box/" + names[2].name});
    EXPECT_TRUE(only_printable_lines(compared.output)) << compared.output;
    EXPECT_NE(compared.output.find("first read   box/A\\x1b]0;owned\\a.CAR: French"),
              std::string::npos)
        << compared.output;
    EXPECT_NE(compared.output.find("second read  box/C.CAR\\rGOOD.CAR: French"), std::string::npos)
        << compared.output;

    const auto unread = run_decoder(directory.path(), {unreadable});
    EXPECT_EQ(unread.exit_status, 2);
    EXPECT_TRUE(only_printable_lines(unread.errors)) << unread.errors;
    EXPECT_EQ(unread.errors.rfind("torvelin-decode: card image Z\\x1b]2;x\\a\\r.CAR: ", 0), 0u)
        << unread.errors;
    // An argument that is no file name is echoed in an error too, and its escape character must be
    // made visible in the same way.
    const auto option = run_decoder(directory.path(), {"--\x1b[31m"});
    EXPECT_EQ(option.errors.rfind("torvelin-decode: unknown option --\\x1b[31m", 0), 0u)
        << option.errors;
}

// In a locale of one byte a character the names are shown in its set: its own characters stay,
// the bytes of its C1 controls are escapes even where they end a UTF-8 character, and the
// translated words around a name keep their letters.
TEST(DecodeProgram, NamesAreShownInTheCharacterSetOfTheLocale) {
    TemporaryDirectory directory;
    // Read as UTF-8, C3 9B would be one letter. In ISO-8859-1 they are two characters, a letter
    // that stays and a control that becomes an escape; E9 is an accented letter and stays as a
    // single byte.
    const std::string name =
        "\xc3\x9b"
        "2J-\xe9t\xe9\x1b]0;x\x07.CAR";
    write_file(directory.path() / name, car_text(published_card));
    // Two digits are far too few for an image, so the file is refused with a message that shows
    // both its name and translated words.
    write_file(directory.path() / "bad\x9b.CAR", "12\n");
    // LOCPATH tells the C library where to find the locale, and the last variable points the
    // program to the translations in the build. The decoder is started through run_captured
    // because this environment has to be passed to it.
    const testing_support::Environment latin1{{"LANG", "fr_FR.ISO-8859-1"},
                                              {"LOCPATH", TORVELIN_TEST_LOCALES},
                                              {"TORVELIN_LOCALE_DIR", TORVELIN_BUILD_CATALOGUES}};
    const auto report = testing_support::run_captured(directory.path(), latin1, "",
                                                      TORVELIN_DECODE_BINARY, {name}, {}, {});
    EXPECT_EQ(report.output.rfind("\xc3\\x9b"
                                  "2J-\xe9t\xe9\\x1b]0;x\\a.CAR\n",
                                  0),
              0u)
        << report.output;
    const auto refused = testing_support::run_captured(
        directory.path(), latin1, "", TORVELIN_DECODE_BINARY, {"bad\x9b.CAR"}, {}, {});
    EXPECT_EQ(refused.exit_status, 2);
    EXPECT_NE(refused.errors.find("bad\\x9b.CAR"), std::string::npos) << refused.errors;
    // The accented letter must be the single byte E9 of this character set. The literal is cut
    // after it because the next letter, c, would be taken as part of the escape.
    EXPECT_NE(refused.errors.find("hexad\xe9"
                                  "cimaux"),
              std::string::npos)
        << refused.errors;
}

// The sample a new user starts with: the dialogue reads it on the simulated connector and saves
// it byte for byte, and the decoder finds the saved dump sound.
TEST(DecodeProgram, DumpSavedByTheDialogueDecodesAsTheSample) {
    TemporaryDirectory directory;
    const std::filesystem::path sample = sample_file("used-50-units.car");
    // Ties the sample on disk to the constant that the other tests use, so their expected values
    // hold for both.
    EXPECT_EQ(read_file(sample), car_text(published_card));
    // The answer "used" becomes the file USED.CAR, and the final n declines another card, which
    // lets the dialogue end.
    const auto reading = testing_support::run_redirected(
        directory.path(), {{"TORVELIN_PORT", "sim:" + sample.string()}}, "888\nused\n\nn\n");
    ASSERT_EQ(reading.exit_status, 0) << reading.errors;
    EXPECT_EQ(read_file(directory.path() / "USED.CAR"), read_file(sample));
    const auto decoded = run_decoder(directory.path(), {"USED.CAR"});
    EXPECT_EQ(decoded.exit_status, 0) << decoded.output;

    // The fresh sample has a run of ten 1s, which counts as no unit used, so all 120 are left.
    const auto fresh_sample =
        run_decoder(directory.path(), {sample_file("fresh-120-units.car").string()});
    EXPECT_EQ(fresh_sample.exit_status, 0) << fresh_sample.output;
    EXPECT_NE(fresh_sample.output.find("0 units used, 120"), std::string::npos);
}

// Both options succeed without any card image, whereas a command line with no argument at all ends
// with status 2.
TEST(DecodeProgram, HelpAndVersionGoToStandardOutput) {
    TemporaryDirectory directory;
    const auto help = run_decoder(directory.path(), {"--help"});
    EXPECT_EQ(help.exit_status, 0);
    EXPECT_EQ(help.output.rfind("Usage: torvelin-decode ", 0), 0u);
    const auto version = run_decoder(directory.path(), {"--version"});
    EXPECT_EQ(version.exit_status, 0);
    EXPECT_EQ(version.output.rfind("torvelin-decode ", 0), 0u);
}

}  // namespace
}  // namespace torvelin
