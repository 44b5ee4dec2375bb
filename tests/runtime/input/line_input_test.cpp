/*
 * Checks the input statement from prompt to released values. begin_input writes the prompt, reads
 * lines and asks again until one fits the request; take_value_as_single or take_value_as_text then
 * hands out the value, and end_of_statement releases the statement, so the calls have to come in
 * that order. The ask helpers of the rig run this sequence, and the tests compare the returned
 * value with the screen rows, the cursor and the redirected or printed output.
 */
#include "runtime/input/line_input.hpp"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>

#include "runtime/common/run_time_error.hpp"
#include "tests/support/editing_rig.hpp"
#include "tests/support/error_numbers.hpp"

namespace torvelin::runtime {
namespace {

using testing_support::EditingRig;

constexpr std::array<std::uint8_t, 4> number_question = {0x02, 0x00, 0x00, 0x04};
constexpr std::array<std::uint8_t, 4> text_without_question_mark = {0x02, 0x00, 0x01, 0x03};
constexpr std::array<std::uint8_t, 4> text_question = {0x02, 0x00, 0x00, 0x03};
constexpr std::array<std::uint8_t, 4> text_without_line_end = {0x02, 0x00, 0x03, 0x03};

// Split because the b after \x82 is a hexadecimal digit and would be read as part of the escape.
const std::string start_again =
    "Recommencer depuis le d\x82"
    "but";
const std::string overflow = "D\x82passement de capacit\x82";
const std::string type_mismatch = "Types incompatibles";
// Brings its own question mark, so it is used with the request that adds none.
const std::string file_prompt = "nom du fichier (sans extension) ? ";

struct Inputting : EditingRig {
    explicit Inputting(bool input_is_console = true, bool output_is_console = true)
        : EditingRig(input_is_console, output_is_console),
          input(
              screen, keys, events, [this] { display.bell(); }, input_is_console) {}
    LineInput input;

    // Runs one whole statement. The value starts at -1 so that a 0 from an empty line is seen to
    // have been stored.
    float ask_number(const std::string& prompt = "") {
        input.begin_input(prompt, number_question);
        float value = -1;
        input.take_value_as_single(value);
        EXPECT_TRUE(input.end_of_statement());
        return value;
    }
    // Runs one whole statement for a text. The starting value differs from the empty text, so an
    // empty answer can be told from a target that was never written.
    Text ask_text(const std::string& prompt, std::span<const std::uint8_t> request) {
        input.begin_input(prompt, request);
        Text value = "unchanged";
        input.take_value_as_text(value);
        // True means there was a statement to release; a second call would return false.
        EXPECT_TRUE(input.end_of_statement());
        return value;
    }
};

struct RepromptCase {
    const char* name;
    std::string typed;
    std::string error_text;  // empty: the line does not fit
};

void PrintTo(const RepromptCase& c, std::ostream* out) {
    *out << c.name;
}

class PortQuestionRepromptTest : public testing::TestWithParam<RepromptCase> {};

// The text before the question was printed by the dialogue: only "? " comes back.
TEST_P(PortQuestionRepromptTest, AsksAgainWithTheQuestionMarkAlone) {
    const RepromptCase& c = GetParam();
    Inputting rig;
    // Written directly to the screen and not passed to begin_input, whose prompt is empty here, so
    // the second asking has no way to repeat it.
    rig.screen.write_text("Adresse (888 en g\x82n\x82ral): ");
    rig.keys.type_slowly(c.typed + "\r888\r");
    EXPECT_EQ(rig.ask_number(), 888.0f);

    // Counts on row by row because the error text takes a row of its own in some cases. Without
    // one, the second question stands in row 4 and the cursor ends in row 5; with one, both are a
    // row lower.
    int row = 1;
    EXPECT_EQ(rig.row(row++), "Adresse (888 en g\x82n\x82ral): ? " + c.typed);
    EXPECT_EQ(rig.row(row++), "");
    if (!c.error_text.empty()) {
        EXPECT_EQ(rig.row(row++), c.error_text);
    }
    EXPECT_EQ(rig.row(row++), start_again);
    EXPECT_EQ(rig.row(row++), "? 888");
    EXPECT_EQ(rig.screen.cursor(), (CursorPosition{row, 1}));
}

// 1E39 lies above the largest single, about 3.4E38, and so gives the overflow text before the
// request to start again. A line of the wrong shape, such as "12abc" or "888,", gets that request
// alone.
INSTANTIATE_TEST_SUITE_P(
    Lines, PortQuestionRepromptTest,
    testing::Values(RepromptCase{"letters", "abc", ""}, RepromptCase{"trailing_comma", "888,", ""},
                    RepromptCase{"digits_then_letters", "12abc", ""},
                    RepromptCase{"too_large", "1E39", overflow},
                    RepromptCase{"percent_on_fraction", "1.5%", type_mismatch}),
    [](const testing::TestParamInfo<RepromptCase>& param_info) {
        return std::string(param_info.param.name);
    });

// The comma makes two items out of the line where one text is asked for, so it is refused. The
// prompt was passed to begin_input this time and comes back in full.
TEST(LineInputReprompt, TextQuestionRepeatsTheWholePrompt) {
    Inputting rig;
    rig.keys.type_slowly("  abc , def\r");
    rig.keys.type_slowly("essai\r");
    EXPECT_EQ(rig.ask_text(file_prompt, text_without_question_mark), "essai");
    EXPECT_EQ(rig.row(1), file_prompt + "  abc , def");
    EXPECT_EQ(rig.row(2), "");
    EXPECT_EQ(rig.row(3), start_again);
    EXPECT_EQ(rig.row(4), file_prompt + "essai");
}

// Characters behind a closing quote make the line unfit. In the accepted answer " n " the blanks
// around the n are dropped from the value, though the screen keeps the typed text.
TEST(LineInputReprompt, QuestionMarkFollowsATextPrompt) {
    Inputting rig;
    rig.keys.type_slowly("\"a\"b\r n \r");
    EXPECT_EQ(rig.ask_text("tester une autre carte (O/n", text_question), "n");
    EXPECT_EQ(rig.row(1), "tester une autre carte (O/n? \"a\"b");
    EXPECT_EQ(rig.row(4), "tester une autre carte (O/n?  n");
}

// Two statements share one rig, and the second takes the Enter the first left in the queue. The
// expected rows lack the blank that ends each prompt, as row() leaves out trailing blanks.
TEST(LineInput, EnterAloneGivesZeroOrTheEmptyText) {
    Inputting rig;
    rig.keys.type_slowly("\r\r");
    EXPECT_EQ(rig.ask_number(), 0.0f);
    EXPECT_EQ(rig.ask_text(file_prompt, text_without_question_mark), "");
    EXPECT_EQ(rig.row(1), "?");
    EXPECT_EQ(rig.row(2), file_prompt.substr(0, file_prompt.size() - 1));
    EXPECT_EQ(rig.screen.cursor(), (CursorPosition{3, 1}));
}

// A line ending on the last column leaves the cursor on the next row; the line end starts
// there, so one empty row follows the line.
TEST(LineInput, LineEndingAtTheRightEdgeIsFollowedByAnEmptyRow) {
    Inputting rig;
    rig.keys.type_slowly(std::string(78, 'x') + "\r");
    rig.ask_text("", text_question);
    EXPECT_EQ(rig.row(1), "? " + std::string(78, 'x'));
    EXPECT_EQ(rig.screen.cursor(), (CursorPosition{3, 1}));
}

// Enter on an earlier row of a long line: all of it is taken, and the output goes on from the
// row below the cursor, over the rest of the line.
TEST(LineInput, EnterOnAnEarlierRowTakesTheWholeLine) {
    Inputting rig;
    // The question mark, its blank and 75 letters leave three columns on row 1, so three of the
    // ten b stand there and seven on row 2. The \x0B after the text is Home, which brings the
    // cursor back to row 1.
    const std::string typed = std::string(75, 'a') + "bbbbbbbbbb";
    rig.keys.type_slowly(typed + "\x0B\r");
    EXPECT_EQ(rig.ask_text("", text_question), typed);
    EXPECT_EQ(rig.screen.cursor(), (CursorPosition{2, 1}));
    EXPECT_EQ(rig.row(2), std::string(7, 'b'));
}

TEST(LineInput, NoLineEndWhenTheRequestSaysSo) {
    Inputting rig;
    rig.keys.type_slowly("ab\r");
    EXPECT_EQ(rig.ask_text("", text_without_line_end), "ab");
    // Column 3 is directly behind "ab", which shows that this request also writes no question
    // mark.
    EXPECT_EQ(rig.screen.cursor(), (CursorPosition{1, 3}));
}

// The Left code and the a turn "xy" into "xa", which is refused as a number. The file gets the
// finished lines with the prompts and the restart text, and the display gets neither of those.
TEST(LineInputRedirected, OutputToAFileGetsPromptLineAndLineEnds) {
    Inputting rig(/*input_is_console=*/true, /*output_is_console=*/false);
    rig.keys.type_slowly(
        "xy\x1D"
        "a\r5\r");
    EXPECT_EQ(rig.ask_number("port"), 5.0f);
    EXPECT_EQ(rig.handles.output(), "port? xa\r\n\r\n" + start_again + "\r\nport? 5\r\n");
    // The operator's echo stays on the display, which moves on at each accepted line.
    EXPECT_EQ(rig.row(1), "xa");
    EXPECT_EQ(rig.row(2), "5");
    EXPECT_EQ(rig.screen.cursor().row, 3);
}

// Both lines wait in the input from the start, and the second asking goes on reading behind the
// refused first line.
TEST(LineInputRedirected, BothRedirectedLeaveTheDisplayAlone) {
    Inputting rig(/*input_is_console=*/false, /*output_is_console=*/false);
    rig.keys.type_ahead("abc\r12\r");
    EXPECT_EQ(rig.ask_number(), 12.0f);
    EXPECT_EQ(rig.handles.output(), "? abc\r\n\r\n" + start_again + "\r\n? 12\r\n");
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(rig.row(row), "");
}

// The c that was typed over does not appear in the printout, but the prompt and the line end do.
TEST(LineInputPrinterEcho, PrinterGetsPromptAcceptedLineAndLineEnd) {
    Inputting rig;
    rig.screen.toggle_printer_echo();
    rig.keys.type_slowly(
        "ac\x1D"
        "b\r");
    EXPECT_EQ(rig.ask_text("nom", text_question), "ab");
    EXPECT_EQ(rig.printed, "nom? ab\r\n");
}

TEST(LineInputStatement, TakesCheckOrderAndTypeAndEndReleases) {
    Inputting rig;
    rig.keys.type_slowly("abc\r");
    rig.input.begin_input("", text_question);
    float number = 1;
    try {
        rig.input.take_value_as_single(number);
        FAIL() << "a text taken as a number";
    } catch (const RunTimeError& error) {
        EXPECT_EQ(error.message_id, testing_support::message_id_of_error(13));
    }
    // A refused take leaves the target as it was and the statement open, so the end_of_statement
    // that follows still has something to release.
    EXPECT_EQ(number, 1.0f);
    EXPECT_TRUE(rig.input.end_of_statement());
    EXPECT_FALSE(rig.input.end_of_statement());  // nothing more to release
    Text text;
    try {
        rig.input.take_value_as_text(text);
        FAIL() << "a value taken after the end of the statement";
    } catch (const RunTimeError& error) {
        EXPECT_EQ(error.message_id, testing_support::message_id_of_error(5));
    }
}

// The requests are refused in begin_input before anything is written, so not even a question mark
// shows in row 1. A new rig for each keeps one failure from affecting the next.
TEST(LineInputStatement, MalformedRequestsRaiseError5) {
    const std::array<std::uint8_t, 2> too_short = {0x02, 0x00};
    const std::array<std::uint8_t, 4> count_mismatch = {0x03, 0x00, 0x00, 0x04};
    const std::array<std::uint8_t, 4> integer_target = {0x02, 0x00, 0x00, 0x02};
    for (const std::span<const std::uint8_t> request :
         {std::span<const std::uint8_t>(too_short), std::span<const std::uint8_t>(count_mismatch),
          std::span<const std::uint8_t>(integer_target)}) {
        Inputting rig;
        try {
            rig.input.begin_input("", request);
            FAIL() << "request accepted";
        } catch (const RunTimeError& error) {
            EXPECT_EQ(error.message_id, testing_support::message_id_of_error(5));
        }
        EXPECT_EQ(rig.row(1), "");
    }
}

}  // namespace
}  // namespace torvelin::runtime
