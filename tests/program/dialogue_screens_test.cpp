// The reading dialogue as the operator meets it: the program in a pseudo-terminal read back by a
// terminal emulator, compared cell for cell (glyph, colour, cursor mark) with the screen each
// question must show, on every path; and scripted runs with standard input and output redirected
// for the answers, port numbers and file names that decide where the dialogue goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/terminal/display.hpp"
#include "tests/support/cp437_text.hpp"
#include "tests/support/program_runs.hpp"

namespace torvelin {
namespace {

using platform::Frame;
using testing_support::cp437_bytes;
using testing_support::Environment;
using testing_support::PtySession;
using testing_support::read_file;
using testing_support::run_redirected;
using testing_support::sample_card;
using testing_support::TemporaryDirectory;
using testing_support::with_sample_card;

constexpr std::uint8_t yellow = 0x0E;
constexpr std::uint8_t grey = 0x07;
constexpr std::uint8_t green = 0x02;

// One run of text in one attribute; the texts are written as the operator reads them.
struct Piece {
    std::string text;
    std::uint8_t attribute = grey;
};
// Pieces written one after the other from column 1 of a row, running on to the next row after
// column 80.
struct Line {
    int row;
    std::vector<Piece> pieces;
};

struct Cursor {
    int row;
    int column;
    bool visible = true;
};

// The screen after a clear in colour 7 with the lines written into it, the cursor mark shown in
// overwrite mode where a question waits.
Frame screen(const std::vector<Line>& lines, Cursor cursor) {
    Frame frame;
    for (const Line& line : lines) {
        int row = line.row;
        int column = 0;
        for (const Piece& piece : line.pieces) {
            for (const char byte : cp437_bytes(piece.text)) {
                if (column == Frame::width) {
                    column = 0;
                    ++row;
                }
                frame.at(row, column++) = {static_cast<std::uint8_t>(byte), piece.attribute};
            }
        }
    }
    frame.cursor_row = cursor.row;
    frame.cursor_column = cursor.column;
    frame.cursor_visible = cursor.visible;
    frame.cursor_shape = platform::CursorShape::underline;
    return frame;
}

// Where the cursor waits behind each question's prompt (0-based columns).
constexpr int after_port_prompt = 54;
constexpr int after_name_prompt = 34;
constexpr int after_insert_prompt = 53;
constexpr int after_press_enter = 15;
constexpr int after_another_card = 29;

const std::string start_again = "Recommencer depuis le début";
const std::string key_wait = "Appuyez sur une touche pour retourner au système";

std::vector<Line> title_screen(const std::string& typed = "") {
    return {
        {0, {{"Lecture des données d'une TELECARTE", yellow}}},
        {2,
         {{"Adresse", green},
          {" de base du "},
          {"port parallèle", green},
          {" (888 en général): ? " + typed}}},
    };
}

std::vector<Line> file_screen(const std::string& typed = "") {
    return {
        {0,
         {{"Les données seront stockées dans un "},
          {"fichier-texte", green},
          {" d'extension .CAR"}}},
        {2, {{"nom du fichier (sans extension) ? " + typed}}},
    };
}

Line insert_card(int row, const std::string& typed = "") {
    return {row, {{"insérez la carte, CONTACTS Dessous, et pressez ENTREE" + typed}}};
}

std::vector<Line> plus(std::vector<Line> lines, const std::vector<Line>& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

// The eight lines of the sample card's dump, as the ".CAR" file holds them (72 characters).
std::vector<std::string> dump_lines(const std::string& dump) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = dump.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(dump.substr(start, end - start));
    lines.push_back(dump.substr(start));  // what follows the last line end: empty when complete
    return lines;
}

// A dump line as it shows when the file is a device that shows each item too: a token "1 "
// becomes "1 1 ", a group separator two blanks.
std::string each_item_twice(const std::string& line) {
    std::string twice;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == ' ') {
            twice += "  ";
        } else {
            twice += std::string{line[i], ' ', line[i], ' '};
            ++i;
        }
    }
    return twice;
}

std::vector<Line> read_screen(const std::string& file_name, const std::string& answer = "") {
    std::vector<Line> lines = {{0, {{"CONTENU DE LA CARTE : ", yellow}}}};
    const std::vector<std::string> dump = dump_lines(read_file(sample_card()));
    for (int k = 0; k < 8; ++k) lines.push_back({1 + k, {{dump[static_cast<std::size_t>(k)]}}});
    lines.push_back({10, {{"fichier " + file_name + " disponible"}}});
    lines.push_back({12, {{"tester une autre carte (O/n? " + answer}}});
    return lines;
}

// The operator's whole way through one card: each question shows exactly its screen, and the
// last screen stays on the terminal after the program has ended.
TEST(DialogueScreens, OneCardFromTheTitleToTheEnd) {
    TemporaryDirectory directory;
    PtySession terminal(directory.path(), with_sample_card());
    EXPECT_TRUE(terminal.wait_until_shows(screen(title_screen(), {2, after_port_prompt})));

    terminal.type("888\r");
    EXPECT_TRUE(terminal.wait_until_shows(screen(file_screen(), {2, after_name_prompt})));

    terminal.type("\r");
    EXPECT_TRUE(terminal.wait_until_shows(
        screen(plus(file_screen(), {insert_card(3)}), {3, after_insert_prompt})));

    terminal.type("\r");
    EXPECT_TRUE(
        terminal.wait_until_shows(screen(read_screen("CARTE.CAR"), {12, after_another_card})));

    terminal.type("n\r");
    EXPECT_EQ(terminal.wait_for_exit(), 0);
    EXPECT_EQ(terminal.row(12), "tester une autre carte (O/n? n");
    EXPECT_EQ(terminal.row(13), "");
    EXPECT_EQ(terminal.cursor_row(), 13);
    EXPECT_EQ(terminal.cursor_column(), 0);
    EXPECT_TRUE(terminal.cursor_visible());
    EXPECT_FALSE(terminal.used_alternate_screen());
    EXPECT_EQ(read_file(directory.path() / "CARTE.CAR"), read_file(sample_card()));
}

// Any answer but "n" or "N" brings back the file screen alone, the port address kept; the same
// name again cuts the file and writes the new dump. A name typed behind many blanks runs over
// two rows and moves the insert-card prompt down one row.
TEST(DialogueScreens, AnotherCardUnderTheSameNameReplacesItsFile) {
    TemporaryDirectory directory;
    { std::ofstream(directory.path() / "ESSAI.CAR") << std::string(1000, 'x'); }
    Environment env = with_sample_card();
    env["TORVELIN_PORT_LOG"] = (directory.path() / "ports.log").string();
    PtySession terminal(directory.path(), env);
    ASSERT_TRUE(terminal.wait_for_text("): ?"));
    terminal.type("888\r");
    ASSERT_TRUE(terminal.wait_for_text("(sans extension) ?"));
    const std::string blanks(50, ' ');
    terminal.type(blanks + "essai\r");
    EXPECT_TRUE(terminal.wait_until_shows(
        screen(plus(file_screen(blanks + "essai"), {insert_card(4)}), {4, after_insert_prompt})));
    terminal.type("\r");
    EXPECT_TRUE(
        terminal.wait_until_shows(screen(read_screen("essai.CAR"), {12, after_another_card})));
    EXPECT_EQ(read_file(directory.path() / "ESSAI.CAR"), read_file(sample_card()));

    terminal.type("o\r");
    EXPECT_TRUE(terminal.wait_until_shows(screen(file_screen(), {2, after_name_prompt})));
    terminal.type("essai\r\r");
    EXPECT_TRUE(
        terminal.wait_until_shows(screen(read_screen("essai.CAR"), {12, after_another_card})));
    terminal.type("N\r");
    EXPECT_EQ(terminal.wait_for_exit(), 0);
    EXPECT_EQ(read_file(directory.path() / "ESSAI.CAR"), read_file(sample_card()));
    // Both readings, in full, went to the port typed once.
    const std::string log = read_file(directory.path() / "ports.log");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2 * (515 + 257));
    EXPECT_EQ(std::regex_replace(log, std::regex("(W 0378|R 0379) [0-9A-F]{2}\n"), ""), "");
}

// The summary's items follow the fit rule: a name that does not fit behind "fichier " starts the
// next row, and so does " disponible" after a name that fills its row; the question moves down.
TEST(DialogueScreens, LongNameMovesTheSummaryItemsDown) {
    TemporaryDirectory directory;
    const std::string folders =
        "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/GGGGGGGG/HHHHHHHH";
    std::filesystem::create_directories(directory.path() / folders);
    const std::string name = folders + "/X";
    PtySession terminal(directory.path(), with_sample_card());
    ASSERT_TRUE(terminal.wait_for_text("): ?"));
    terminal.type("888\r" + name + "\r\r");
    std::vector<Line> lines = read_screen("");
    lines.resize(9);  // the heading and the dump
    lines.push_back({10, {{"fichier "}}});
    lines.push_back({11, {{name + ".CAR"}}});
    lines.push_back({12, {{" disponible"}}});
    lines.push_back({14, {{"tester une autre carte (O/n? "}}});
    EXPECT_TRUE(terminal.wait_until_shows(screen(lines, {14, after_another_card})));
    terminal.type("n\r");
    EXPECT_EQ(terminal.wait_for_exit(), 0);
    EXPECT_EQ(read_file(directory.path() / (folders + "/X.CAR")), read_file(sample_card()));
}

// Without a card the file screen says so and waits; after Enter the title screen asks for the
// port again, and the file named at that pass is left empty. A break at a question writes
// "*Rupture*" right after the typed text, then the key wait.
TEST(DialogueScreens, NoCardShowsTheMessageThenTheTitleAgain) {
    TemporaryDirectory directory;
    PtySession terminal(directory.path(), {{"TORVELIN_PORT", "sim:"}});
    ASSERT_TRUE(terminal.wait_for_text("): ?"));
    terminal.type("888\r");
    ASSERT_TRUE(terminal.wait_for_text("(sans extension) ?"));
    terminal.type("vide\r");
    ASSERT_TRUE(terminal.wait_for_text("pressez ENTREE"));
    terminal.type("xyz\r");
    EXPECT_TRUE(terminal.wait_until_shows(screen(
        plus(file_screen("vide"),
             {insert_card(3, "xyz"), {4, {{"CARTE NON DETECTEE"}}}, {5, {{"pressez ENTREE "}}}}),
        {5, after_press_enter})));
    EXPECT_TRUE(std::filesystem::exists(directory.path() / "VIDE.CAR"));

    terminal.type("\r");
    EXPECT_TRUE(terminal.wait_until_shows(screen(title_screen(), {2, after_port_prompt})));
    EXPECT_EQ(std::filesystem::file_size(directory.path() / "VIDE.CAR"), 0u);

    terminal.type("12\x03");
    EXPECT_TRUE(terminal.wait_until_shows(
        screen(plus(title_screen("12*Rupture*"), {{3, {{key_wait}}}}), {3, 48, false})));
    terminal.answer_key_wait();
    EXPECT_EQ(terminal.wait_for_exit(), 0);
    EXPECT_EQ(terminal.cursor_row(), 4);
    EXPECT_EQ(terminal.cursor_column(), 0);
    EXPECT_TRUE(terminal.cursor_visible());
}

// A line that does not fit asks again below one empty row: at the port question "? " alone,
// after a conversion error its text first; the other questions repeat their whole prompt.
TEST(DialogueScreens, RejectedAnswersAskAgain) {
    TemporaryDirectory directory;
    PtySession terminal(directory.path(), with_sample_card());
    ASSERT_TRUE(terminal.wait_for_text("): ?"));
    terminal.type("abc\r");
    EXPECT_TRUE(terminal.wait_until_shows(
        screen(plus(title_screen("abc"), {{4, {{start_again}}}, {5, {{"? "}}}}), {5, 2})));
    terminal.type("1E999\r");
    EXPECT_TRUE(terminal.wait_until_shows(
        screen(plus(title_screen("abc"), {{4, {{start_again}}},
                                          {5, {{"? 1E999"}}},
                                          {7, {{"Dépassement de capacité"}}},
                                          {8, {{start_again}}},
                                          {9, {{"? "}}}}),
               {9, 2})));

    terminal.type("888\r");
    ASSERT_TRUE(terminal.wait_for_text("(sans extension) ?"));
    terminal.type("  abc , def\r");
    EXPECT_TRUE(terminal.wait_until_shows(
        screen(plus(file_screen("  abc , def"),
                    {{4, {{start_again}}}, {5, {{"nom du fichier (sans extension) ? "}}}}),
               {5, after_name_prompt})));
    terminal.type("\r\r");
    ASSERT_TRUE(terminal.wait_for_text("(O/n?"));
    terminal.type("n,\r");
    EXPECT_TRUE(terminal.wait_until_shows(
        screen(plus(read_screen("CARTE.CAR", "n,"),
                    {{14, {{start_again}}}, {15, {{"tester une autre carte (O/n? "}}}}),
               {15, after_another_card})));
    terminal.type("n\r");
    EXPECT_EQ(terminal.wait_for_exit(), 0);
}

// ".CAR" is always added, so a name with its own extension fails at the opening: the report
// runs over two rows after one empty row, then the key wait; nothing is created.
TEST(DialogueScreens, NameWithItsOwnExtensionEndsWithTheErrorReport) {
    TemporaryDirectory directory;
    PtySession terminal(directory.path(), with_sample_card());
    ASSERT_TRUE(terminal.wait_for_text("): ?"));
    terminal.type("888\r");
    ASSERT_TRUE(terminal.wait_for_text("(sans extension) ?"));
    terminal.type("A.TXT\r");
    ASSERT_TRUE(terminal.wait_for_text("Appuyez"));
    // The segment is the host's choice; the offset names the opening call.
    std::smatch address;
    const std::string second_row = terminal.row(5);
    ASSERT_TRUE(std::regex_match(second_row, address, std::regex("à l'adresse ([0-9A-F]{4}):01A9")))
        << second_row;
    const std::string report =
        "Nom de fichier incorrect dans ligne Pas de numéro de ligne dans module TORVELIN "
        "à l'adresse " +
        address[1].str() + ":01A9";
    EXPECT_TRUE(terminal.wait_until_shows(
        screen(plus(file_screen("A.TXT"), {{4, {{report}}}, {7, {{key_wait}}}}), {7, 48, false})));
    terminal.answer_key_wait();
    EXPECT_EQ(terminal.wait_for_exit(), 0);
    EXPECT_EQ(terminal.cursor_row(), 8);
    EXPECT_EQ(terminal.cursor_column(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
}

// SCRN: as the name makes the screen file number 1: every token and separator shows twice, the
// file's line end and the screen's follow each other, and the window scrolls.
TEST(DialogueScreens, ScreenDeviceAsTheFileShowsEveryTokenTwice) {
    TemporaryDirectory directory;
    PtySession terminal(directory.path(), with_sample_card());
    ASSERT_TRUE(terminal.wait_for_text("): ?"));
    terminal.type("888\rSCRN:\r\r");
    std::vector<std::string> rows = {"CONTENU DE LA CARTE : "};
    const std::vector<std::string> dump = dump_lines(read_file(sample_card()));
    for (int k = 0; k < 8; ++k) {
        const std::string twice = each_item_twice(dump[static_cast<std::size_t>(k)]);
        rows.push_back(twice.substr(0, 80));
        rows.push_back(twice.substr(80));
        rows.push_back("");
    }
    for (const char* more :
         {"", "fichier SCRN:.CAR disponible", "", "tester une autre carte (O/n? "})
        rows.push_back(more);
    // Rows 1 to 24 show the last 24 of them; the heading has scrolled away.
    std::vector<Line> lines;
    for (int r = 0; r < 24; ++r)
        lines.push_back({r, {{rows[rows.size() - 24 + static_cast<std::size_t>(r)]}}});
    EXPECT_TRUE(terminal.wait_until_shows(screen(lines, {23, after_another_card})));
    terminal.type("n\r");
    EXPECT_EQ(terminal.wait_for_exit(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
}

// A break while the card is read: the screen shows the tokens read so far with "*Rupture*" right
// behind the last one, then the key wait; the file, closed before the key wait, holds exactly the
// tokens shown.
TEST(DialogueScreens, BreakDuringTheReadingShowsWhatTheFileHolds) {
    TemporaryDirectory directory;
    Environment env = with_sample_card();
    env["TORVELIN_PORT_PACE"] = "4000";  // about three seconds for the 772 accesses
    PtySession terminal(directory.path(), env);
    ASSERT_TRUE(terminal.wait_for_text("): ?"));
    terminal.type("888\r\r");
    ASSERT_TRUE(terminal.wait_for_text("pressez ENTREE"));
    terminal.type("\r");
    // The break comes once the first token is on the screen, with most of the card still to read.
    const std::string whole = read_file(sample_card());
    ASSERT_TRUE(terminal.wait_for_text("CONTENU DE LA CARTE :\n" + whole.substr(0, 1)));
    terminal.type("\x03");
    ASSERT_TRUE(terminal.wait_for_text("Appuyez"));

    const std::string held = read_file(directory.path() / "CARTE.CAR");
    ASSERT_LT(held.size(), whole.size());
    EXPECT_EQ(held, whole.substr(0, held.size()));
    const std::vector<std::string> lines_held = dump_lines(held);
    std::vector<Line> lines = {{0, {{"CONTENU DE LA CARTE : ", yellow}}}};
    for (std::size_t k = 0; k + 1 < lines_held.size(); ++k)
        lines.push_back({static_cast<int>(k) + 1, {{lines_held[k]}}});
    const int last = static_cast<int>(lines_held.size());
    lines.push_back({last, {{lines_held.back() + "*Rupture*"}}});
    lines.push_back({last + 1, {{key_wait}}});
    EXPECT_TRUE(terminal.wait_until_shows(screen(lines, {last + 1, 48, false})));
    terminal.answer_key_wait();
    EXPECT_EQ(terminal.wait_for_exit(), 0);
    EXPECT_EQ(read_file(directory.path() / "CARTE.CAR"), held);
}

// Keys typed while the dialogue is busy answer the questions that follow: a second Enter at the
// insert-card pause answers the "(O/n" question, which brings back the file screen.
TEST(DialogueScreens, KeysTypedAheadAnswerTheNextQuestions) {
    TemporaryDirectory directory;
    PtySession terminal(directory.path(), with_sample_card());
    ASSERT_TRUE(terminal.wait_for_text("): ?"));
    terminal.type("888\r\r\r\r");
    EXPECT_TRUE(terminal.wait_until_shows(screen(file_screen(), {2, after_name_prompt})));
    EXPECT_EQ(read_file(directory.path() / "CARTE.CAR"), read_file(sample_card()));
}

// Keys typed while the program starts, before its first screen, wait for the first question
// like any keys typed ahead: the Enter among them accepts the port address.
TEST(DialogueScreens, KeysTypedBeforeTheFirstScreenAnswerTheFirstQuestion) {
    TemporaryDirectory directory;
    PtySession terminal(directory.path(), with_sample_card());
    terminal.type("888\r");
    EXPECT_TRUE(terminal.wait_until_shows(screen(file_screen(), {2, after_name_prompt})));
}

// With the printer echo switched on at the first question, the printer gets what the screens
// show from then on, in order, with CR LF line ends: the accepted lines once each, never the
// tokens that go to the file.
TEST(DialogueScreens, PrinterEchoGetsWhatTheScreensShow) {
    TemporaryDirectory directory;
    const std::filesystem::path printer = directory.path() / "printer";
    { std::ofstream{printer}; }
    Environment env = with_sample_card();
    env["TORVELIN_LPT1"] = printer.string();
    PtySession terminal(directory.path(), env);
    ASSERT_TRUE(terminal.wait_for_text("): ?"));
    // The editor takes the echo key once no key waits, before it shows what was typed: keys
    // typed ahead with it are read first, and the first digit on the screen shows the echo on.
    terminal.type("\x1bi8");  // Alt+I
    ASSERT_TRUE(terminal.wait_for_text("): ? 8"));
    terminal.type("88\r\r\r");
    ASSERT_TRUE(terminal.wait_for_text("(O/n?"));
    terminal.type("n\r");
    EXPECT_EQ(terminal.wait_for_exit(), 0);
    EXPECT_EQ(
        read_file(printer),
        cp437_bytes("888\r\n\r\n"
                    "Les données seront stockées dans un fichier-texte d'extension .CAR\r\n\r\n"
                    "nom du fichier (sans extension) ? \r\n"
                    "insérez la carte, CONTACTS Dessous, et pressez ENTREE\r\n"
                    "CONTENU DE LA CARTE : \r\n") +
            read_file(sample_card()) +
            "\r\nfichier CARTE.CAR disponible\r\n\r\ntester une autre carte (O/n? n\r\n");
}

// A printer that cannot be opened ends the program at the first text the echo would print: the
// report, the key wait, status 0, and no printer file made.
TEST(DialogueScreens, PrinterEchoToAPrinterThatIsNotThereEndsTheProgram) {
    TemporaryDirectory directory;
    const std::filesystem::path printer = directory.path() / "printer";
    Environment env = with_sample_card();
    env["TORVELIN_LPT1"] = printer.string();
    PtySession terminal(directory.path(), env);
    ASSERT_TRUE(terminal.wait_for_text("): ?"));
    terminal.type("\x1bi888\r");  // Alt+I, then the accepted line for the printer
    ASSERT_TRUE(terminal.wait_for_text(key_wait)) << terminal.screen_text();
    // The segment is the host's choice; the offset names the echo's opening call.
    std::smatch address;
    const std::string second_row = terminal.row(6);
    ASSERT_TRUE(
        std::regex_match(second_row, address, std::regex("IN à l'adresse ([0-9A-F]{4}):00ED")))
        << terminal.screen_text();
    const std::string report =
        "Périphérique non disponible dans ligne Pas de numéro de ligne dans module TORVELIN "
        "à l'adresse " +
        address[1].str() + ":00ED";
    EXPECT_TRUE(terminal.wait_until_shows(
        screen(plus(title_screen("888"), {{5, {{report}}}, {8, {{key_wait}}}}), {8, 48, false})));
    terminal.answer_key_wait();
    EXPECT_EQ(terminal.wait_for_exit(), 0);
    EXPECT_FALSE(std::filesystem::exists(printer));
    EXPECT_FALSE(std::filesystem::exists(directory.path() / "CARTE.CAR"));
}

// With standard input and output redirected, standard output receives every text of the screens
// in order, each accepted line once, CR LF for every line end, and nothing after the last answer;
// a line broken off by the break never reaches it, so "*Rupture*" follows the prompt.
TEST(DialogueTranscript, RedirectedRunWritesEveryText) {
    const std::string title =
        "Lecture des données d'une TELECARTE\r\n\r\n"
        "Adresse de base du port parallèle (888 en général): ? 888\r\n\r\n";
    const std::string file =
        "Les données seront stockées dans un fichier-texte d'extension .CAR\r\n\r\n";
    const std::string insert = "insérez la carte, CONTACTS Dessous, et pressez ENTREE";
    struct Case {
        const char* what;
        Environment env;
        std::string input;
        std::string output;
    };
    const Case cases[] = {
        {"one card", with_sample_card(), "888\n\n\nn\n",
         cp437_bytes(title + file + "nom du fichier (sans extension) ? \r\n" + insert +
                     "\r\nCONTENU DE LA CARTE : \r\n") +
             read_file(sample_card()) +
             cp437_bytes(
                 "\r\nfichier CARTE.CAR disponible\r\n\r\ntester une autre carte (O/n? n\r\n")},
        {"no card, then a break in the second title screen",
         {{"TORVELIN_PORT", "sim:"}},
         "888\nvide\nx\n\n12\x03",
         cp437_bytes(title + file + "nom du fichier (sans extension) ? vide\r\n" + insert +
                     "x\r\nCARTE NON DETECTEE\r\npressez ENTREE \r\n" +
                     "Lecture des données d'une TELECARTE\r\n\r\n"
                     "Adresse de base du port parallèle (888 en général): ? *Rupture*")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryDirectory directory;
        const auto result = run_redirected(directory.path(), c.env, c.input);
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.output, c.output);
    }
}

// What the "(O/n" answer decides, by the typed value conversion: exactly "n" or "N" ends the
// program with no further text, blanks around it and quotes taken off; anything else brings back
// the file screen (here ended by the end of the scripted input at the name question).
TEST(DialogueAnswers, OnlyNOrCapitalNEndsTheProgram) {
    struct Case {
        std::string typed;
        bool ends;
    };
    const Case cases[] = {
        {"n", true},    {"N", true},    {" n ", true},  {"\"n\"", true}, {"  \"N\"  ", true},
        {"\"n", true},  {"non", false}, {"NON", false}, {"o", false},    {"O", false},
        {"oui", false}, {"", false},    {"nn", false},  {"n \"", false}, {"\" n\"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("answer [" + c.typed + "]");
        TemporaryDirectory directory;
        const auto result =
            run_redirected(directory.path(), with_sample_card(), "888\n\n\n" + c.typed + "\n");
        EXPECT_EQ(result.exit_status, 0);
        const std::string asked = "tester une autre carte (O/n? " + c.typed + "\r\n";
        const std::size_t at = result.output.find(asked);
        ASSERT_NE(at, std::string::npos) << result.output;
        const std::string after = result.output.substr(at + asked.size());
        if (c.ends) {
            EXPECT_EQ(after, "");
        } else {
            EXPECT_EQ(
                after.rfind(cp437_bytes("Les données seront stockées dans un fichier-texte"), 0),
                0u)
                << after;
        }
    }
}

// A comma in the one-target answer, or text after its closing quote, does not fit: the question
// is asked again in full.
TEST(DialogueAnswers, AnAnswerThatDoesNotFitIsAskedAgain) {
    for (const std::string typed : {"n,", "\"n\" x"}) {
        SCOPED_TRACE(typed);
        TemporaryDirectory directory;
        const auto result =
            run_redirected(directory.path(), with_sample_card(), "888\n\n\n" + typed + "\nn\n");
        EXPECT_EQ(result.exit_status, 0);
        const std::string asked = "tester une autre carte (O/n? ";
        EXPECT_NE(result.output.find(asked + typed + "\r\n\r\n" + cp437_bytes(start_again) +
                                     "\r\n" + asked + "n\r\n"),
                  std::string::npos)
            << result.output;
    }
}

std::string first_lines(const std::string& text, int count) {
    std::size_t end = 0;
    for (int k = 0; k < count && end != std::string::npos; ++k)
        end = text.find('\n', end + (k > 0));
    return text.substr(0, end == std::string::npos ? text.size() : end + 1);
}

// The port address is converted at every access: nearest integer with halfway cases to even,
// -32768 to -1 as the same 16 bits, anything else error 6 at the first access that needs it.
TEST(DialoguePorts, EveryAccessConvertsTheRegisterNumber) {
    struct Case {
        const char* typed;
        const char* first_accesses;  // of the port log
        const char* error_offset;    // the failing call, or null when the card is read
    };
    const Case cases[] = {
        {"888", "W 0378 00\nR 0379 BF\n", nullptr},
        {"&H378", "W 0378 00\nR 0379 BF\n", nullptr},
        {"888.4", "W 0378 00\nR 0379 BF\n", nullptr},
        {"888.5", "W 0378 00\nR 037A BF\n", nullptr},  // 888 and 890
        {"-0.4", "W 0000 00\nR 0001 BF\n", nullptr},
        {"-1", "W FFFF 00\nR 0000 BF\n", nullptr},
        {"&HFFFF", "W FFFF 00\nR 0000 BF\n", nullptr},
        {"-32768", "W 8000 00\nR 8001 BF\n", nullptr},
        {"65535", "W FFFF 00\n", "020B"},    // the status register is 65536
        {"65534.5", "W FFFE 00\n", "020B"},  // 65534, then 65535.5 rounds to 65536
        {"65536", "", "01F6"},
        {"-32769", "", "01F6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TemporaryDirectory directory;
        Environment env = with_sample_card();
        env["TORVELIN_PORT_LOG"] = (directory.path() / "ports.log").string();
        const auto result =
            run_redirected(directory.path(), env, std::string(c.typed) + "\n\n\nn\n");
        EXPECT_EQ(result.exit_status, 0);
        const std::string log = read_file(directory.path() / "ports.log");
        EXPECT_EQ(first_lines(log, 2), c.first_accesses);
        if (c.error_offset == nullptr) {
            EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 515 + 257);
            EXPECT_NE(result.output.find("fichier CARTE.CAR disponible"), std::string::npos);
        } else {
            EXPECT_EQ(log, c.first_accesses);
            EXPECT_TRUE(std::regex_search(
                result.output,
                std::regex("\r\n" + cp437_bytes("Dépassement de capacité dans ligne") +
                           ".* TORVELIN .*[0-9A-F]{4}:" + c.error_offset + "\r\n$")))
                << result.output;
            EXPECT_EQ(std::filesystem::file_size(directory.path() / "CARTE.CAR"), 0u);
        }
    }
}

// A status read at the port after the connector's own reads a card that was never powered: its
// bits are all 0, while the detection still finds it.
TEST(DialoguePorts, HalfwayStatusRegisterReadsTheNextConnector) {
    TemporaryDirectory directory;
    const auto result = run_redirected(directory.path(), with_sample_card(), "888.5\n\n\nn\n");
    EXPECT_EQ(result.exit_status, 0);
    std::string zeros;
    for (int line = 0; line < 8; ++line) {
        for (int group = 0; group < 8; ++group) zeros += "0 0 0 0  ";
        zeros += "\r\n";
    }
    EXPECT_EQ(read_file(directory.path() / "CARTE.CAR"), zeros);
}

// The device words as the typed name: each refused one ends at the opening call with its report,
// before anything is created.
TEST(DialogueNames, DeviceWordsThatCannotTakeTheDump) {
    struct Case {
        const char* typed;
        std::string text;
    };
    const Case cases[] = {
        {"KYBD:", "Mode d'accès au fichier incorrect"}, {"PIPE:", "Périphérique non disponible"},
        {"LPT1:", "Nom de fichier incorrect"},          {"lpt2:", "Nom de fichier incorrect"},
        {"COM1:", "Nom de fichier incorrect"},          {"ABCD:", "Nom de fichier incorrect"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TemporaryDirectory directory;
        const auto result = run_redirected(directory.path(), with_sample_card(),
                                           std::string("888\n") + c.typed + "\n\nn\n");
        EXPECT_EQ(result.exit_status, 0);
        const std::string ending = std::string(c.typed) + "\r\n\r\n" + cp437_bytes(c.text) +
                                   " dans ligne Pas de num\x82ro de ligne dans module TORVELIN "
                                   "\x85 l'adresse ";
        const std::size_t at = result.output.rfind(ending);
        ASSERT_NE(at, std::string::npos) << result.output;
        EXPECT_TRUE(std::regex_match(result.output.substr(at + ending.size()),
                                     std::regex("[0-9A-F]{4}:01A9\r\n")));
        EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
    }
}

// CONS: as the name makes the console file number 1, which writes where standard output goes:
// each item twice, each dump line ended by the file's CR LF and then by the screen's.
TEST(DialogueNames, ConsoleDeviceAsTheFileWritesWhereStandardOutputGoes) {
    TemporaryDirectory directory;
    const auto result = run_redirected(directory.path(), with_sample_card(), "888\nCONS:\n\nn\n");
    EXPECT_EQ(result.exit_status, 0);
    std::string expected = "CONTENU DE LA CARTE : \r\n";
    const std::vector<std::string> dump = dump_lines(read_file(sample_card()));
    for (int k = 0; k < 8; ++k)
        expected += each_item_twice(dump[static_cast<std::size_t>(k)]) + "\r\n\r\n";
    expected += "\r\nfichier CONS:.CAR disponible\r\n\r\ntester une autre carte (O/n? n\r\n";
    const std::size_t at = result.output.find("CONTENU");
    ASSERT_NE(at, std::string::npos) << result.output;
    EXPECT_EQ(result.output.substr(at), expected);
    EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
}

// With standard output redirected the screen as file number 1 still writes on the display, so
// standard output gets each token once, as with a disk file.
TEST(DialogueNames, ScreenDeviceKeepsToTheDisplayWhenOutputIsRedirected) {
    TemporaryDirectory directory;
    const auto result = run_redirected(directory.path(), with_sample_card(), "888\nSCRN:\n\nn\n");
    EXPECT_EQ(result.exit_status, 0);
    const std::string dump = read_file(sample_card());
    EXPECT_NE(result.output.find("CONTENU DE LA CARTE : \r\n" + dump +
                                 "\r\nfichier SCRN:.CAR disponible"),
              std::string::npos)
        << result.output;
}

}  // namespace
}  // namespace torvelin
