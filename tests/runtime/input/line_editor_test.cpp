/*
 * Drives the line editor with scripted keys on a simulated display and checks the accepted line,
 * the cursor, the bells and the screen. A test queues keys on the rig, either with a wait between
 * them (type_slowly) or already waiting (type_ahead), and then calls edit(), which consumes them
 * up to Enter, a break or the end of the input. What happens in the middle of an edit is seen
 * through the records in keys.waits() and the hooks at_wait and at_read, which are set before
 * edit() runs. The closing tests redirect input or output and check what reaches the display, the
 * output handle and the printer.
 */
#include "runtime/input/line_editor.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "runtime/common/run_time_error.hpp"
#include "tests/support/editing_rig.hpp"
#include "tests/support/error_numbers.hpp"

namespace torvelin::runtime {
namespace {

using testing_support::EditingRig;
using testing_support::ScriptEnded;

// The editor's key codes, as the keys that send them.
const std::string word_left = "\x02";
// Ends the edit with a BreakStop exception instead of a returned line; the text typed before it
// stays on the screen.
const std::string typed_break = "\x03";
const std::string erase_to_end = "\x05";
const std::string word_right = "\x06";
const std::string bell = "\x07";
const std::string backspace = "\x08";
const std::string tab = "\x09";
// Changes neither the line nor the cursor, yet it ends insert mode, so it is not the same as an
// ignored key.
const std::string ctrl_j = "\x0A";
const std::string home = "\x0B";
const std::string ctrl_l = "\x0C";
const std::string enter = "\x0D";
const std::string end = "\x0E";
const std::string ins = "\x12";
const std::string ctrl_t = "\x14";
// The editor's code for erasing the whole line is 0x15, not the ASCII escape 0x1B.
const std::string esc = "\x15";
const std::string right = "\x1C";
const std::string left = "\x1D";
const std::string up = "\x1E";
const std::string down = "\x1F";
const std::string del = "\x7F";

// Names each case of a table after its `name`.
// Cases print as their name in failure messages.
template <typename Case>
requires requires(const Case& c) {
    c.name;
}
// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of the case
// structs. The constraint removes it for types without a name member, and gtest's own printing
// applies to those.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// Passed as the last argument of the instantiations below. gtest requires the returned names to be
// unique within a table and to consist of ASCII letters, digits and underscores, so a new case
// name must keep to that.
struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& case_info) const {
        return case_info.param.name;
    }
};

// The editor on a rig, the prompt already written.
struct Editing : EditingRig {
    // The default prompt fills two columns, so with it the character at index n of a short line
    // stands in row 1 at column n + 3. The column numbers expected further down rest on this.
    explicit Editing(const std::string& prompt = "? ", bool input_is_console = true,
                     bool output_is_console = true)
        : EditingRig(input_is_console, output_is_console),
          editor(
              screen, keys, events, [this] { display.bell(); }, input_is_console) {
        // The prompt is written after the editor has been constructed, so edit() must take the
        // start of the line from the screen cursor at the time of the call, not from the
        // constructor.
        for (const char byte : prompt) screen.write_byte(static_cast<std::uint8_t>(byte));
    }
    LineEditor editor;
};

// The expected state after Enter. The cursor is a zero-based index into the line and may equal its
// length, which means behind the last character.
struct EditCase {
    const char* name;
    std::string keys;  // typed slowly, Enter added
    std::string line;
    std::size_t cursor;
    int beeps = 0;
};

class EditTest : public testing::TestWithParam<EditCase> {};

// Typing slowly makes the keys arrive one by one, so these cases test the action of a single key
// without the grouping of waiting keys. The cursor index stays readable after edit() has returned.
TEST_P(EditTest, LeavesLineAndCursor) {
    const EditCase& c = GetParam();
    Editing rig;
    rig.keys.type_slowly(c.keys + enter);
    EXPECT_EQ(rig.editor.edit(), c.line);
    EXPECT_EQ(rig.editor.cursor_index(), c.cursor);
    EXPECT_EQ(rig.display.bells(), c.beeps);
    // What the screen shows is the line, behind the prompt.
    const std::string shown = "? " + c.line;
    // Trailing blanks are cut from the expected text because row() gives the row without them. The
    // search cannot fail, since the prompt's question mark is always there: an empty line gives "?
    // ", which is cut to "?".
    EXPECT_EQ(rig.row(1), shown.substr(0, shown.find_last_not_of(' ') + 1));
}

// Tab fills with blanks up to the next multiple of 8: from index 5 it enters 3 blanks, from index
// 8 a full 8. In overwrite mode those blanks replace text, so "abcdefghij" with the cursor at 0
// keeps just "ij"; in insert mode they push the text right. The zero byte is built with
// std::string(1, '\0') because a literal "\0" would be appended as an empty C string.
INSTANTIATE_TEST_SUITE_P(
    Actions, EditTest,
    testing::Values(
        EditCase{"typing", "abc", "abc", 3}, EditCase{"enter_alone", "", "", 0},
        EditCase{"left", "abc" + left + left, "abc", 1},
        EditCase{"left_at_start", home + left + "x" + home + left, "x", 0},
        EditCase{"right_inside", "abc" + home + right, "abc", 1},
        EditCase{"right_at_end_types_blank", "ab" + right + right, "ab  ", 4},
        EditCase{"home_overwrites", "abc" + home + "x", "xbc", 1},
        EditCase{"end", "abc" + home + end + "d", "abcd", 4},
        EditCase{"insert", "abc" + left + left + ins + "XY", "aXYbc", 3},
        EditCase{"insert_then_home_overwrites", "abc" + home + ins + "x" + home + "y", "yabc", 1},
        EditCase{"ins_twice", "abc" + home + ins + ins + "x", "xbc", 1},
        EditCase{"overwrite_past_end_grows", "abc" + left + "xyz", "abxyz", 5},
        EditCase{"backspace", "abc" + backspace, "ab", 2},
        EditCase{"backspace_inside", "abc" + left + backspace, "ac", 1},
        EditCase{"backspace_at_start_deletes_first", "abc" + home + backspace, "bc", 0},
        EditCase{"backspace_on_empty", backspace, "", 0},
        EditCase{"backspace_keeps_insert", "abc" + left + ins + backspace + "X", "aXc", 2},
        EditCase{"del", "abc" + home + del, "bc", 0}, EditCase{"del_at_end", "abc" + del, "abc", 3},
        EditCase{"del_keeps_insert", "abc" + home + ins + del + "X", "Xbc", 1},
        EditCase{"tab_at_5", "abcde" + tab, "abcde   ", 8},
        EditCase{"tab_at_8", "abcdefgh" + tab, "abcdefgh        ", 16},
        EditCase{"tab_at_0", tab, "        ", 8},
        EditCase{"tab_overwrites", "abcdefghij" + home + tab, "        ij", 8},
        EditCase{"tab_inserts", "abc" + home + ins + tab, "        abc", 8},
        EditCase{"erase_to_end", "abcdef" + left + left + erase_to_end, "abcd", 4},
        EditCase{"erase_line", "abc" + esc, "", 0},
        EditCase{"ctrl_j_does_nothing_but_ends_insert", "abc" + home + ins + ctrl_j + "x", "xbc",
                 1},
        EditCase{"ctrl_letters_enter_the_line", "\x01\x04\x0F\x10\x11\x13\x16\x17\x18\x19\x1A",
                 "\x01\x04\x0F\x10\x11\x13\x16\x17\x18\x19\x1A", 11},
        EditCase{"high_bytes_enter_the_line", "caf\x82 \xFD", "caf\x82 \xFD", 6},
        EditCase{"beeping_codes", "ab" + bell + ctrl_l + up + down + std::string(1, '\0'), "ab", 2,
                 5},
        EditCase{"ctrl_t_changes_no_line", "ab" + ctrl_t, "ab", 2}),
    CaseName{});

// The cursor is the zero-based index reached after the word moves; Enter is added by the test.
struct WordCase {
    const char* name;
    std::string keys;
    std::size_t cursor;
};

class WordMoveTest : public testing::TestWithParam<WordCase> {};

// The returned line is not looked at here, because a word move is judged by the cursor alone.
TEST_P(WordMoveTest, StopsOnWordStarts) {
    Editing rig;
    rig.keys.type_slowly(GetParam().keys + enter);
    rig.editor.edit();
    EXPECT_EQ(rig.editor.cursor_index(), GetParam().cursor);
}

// Moving right skips the rest of the word and the separators behind it: in "ab  cd" from index 2
// it lands on the c at 4. With no further word it stops at the line end, as in "ab ,.", where it
// reaches 5. Literals such as "ab\x82" "cd" are split because c and d are hexadecimal digits and
// would otherwise become part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Words, WordMoveTest,
    testing::Values(WordCase{"left_from_end", "abc def" + word_left, 4},
                    WordCase{"left_twice", "abc def" + word_left + word_left, 0},
                    WordCase{"left_at_start", "abc" + home + word_left, 0},
                    WordCase{"left_over_separators", "ab, .  " + word_left, 0},
                    WordCase{"right_from_start", "abc def" + home + word_right, 4},
                    WordCase{"right_twice", "abc def" + home + word_right + word_right, 7},
                    WordCase{"right_from_separator", "ab  cd" + home + right + right + word_right,
                             4},
                    // Accented letters and control glyphs separate words like punctuation.
                    WordCase{"accent_separates_left",
                             "ab\x82"
                             "cd" +
                                 word_left,
                             3},
                    WordCase{"accent_separates_right",
                             "ab\x82"
                             "cd" +
                                 home + word_right,
                             3},
                    WordCase{"digits_are_word", "a1b2 c" + home + word_right, 5},
                    WordCase{"control_glyph_separates",
                             "ab\x01"
                             "cd" +
                                 word_left,
                             3},
                    WordCase{"left_from_inside_a_word", "abc def" + left + word_left, 4},
                    WordCase{"right_from_inside_a_word", "abc def" + home + right + word_right, 4},
                    WordCase{"right_over_trailing_separators", "ab ,." + home + word_right, 5}),
    CaseName{});

// Actions marked off end insert mode; the others keep it. The cursor shape at the next wait
// says which mode the editor is in.
struct ModeCase {
    // The action must be a single key, since the test finds the mode before and after it by
    // counting waits back from the end.
    const char* name;
    std::string action;
    bool insert_after;
    // The default puts the cursor on the c. An empty text leaves it behind the d, and esc empties
    // the line first, for the cases where the action finds nothing to do.
    std::string place = left + left;  // where the cursor goes in "abcd" before Ins
};

class InsertModeTest : public testing::TestWithParam<ModeCase> {};

// With slow typing there is a wait before Enter and one before the action. The last record
// therefore shows the mode the action left behind, and the one before it shows the mode that Ins
// switched on.
TEST_P(InsertModeTest, CursorShapeFollowsMode) {
    Editing rig;
    rig.keys.type_slowly("abcd" + GetParam().place + ins + GetParam().action + enter);
    rig.editor.edit();
    const auto& seen = rig.keys.waits();
    // Fatal on purpose: with fewer than two records the unsigned size() - 2 below would wrap
    // around.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[seen.size() - 2].shape, platform::CursorShape::block) << "after Ins";
    EXPECT_EQ(seen.back().shape, GetParam().insert_after ? platform::CursorShape::block
                                                         : platform::CursorShape::underline);
    EXPECT_TRUE(seen.back().visible);
}

// Deleting keys, Tab, Ctrl+T, a beep and plain typing keep insert mode; cursor moves, the erase
// keys, Ctrl+J and a second Ins end it. Backspace on an empty line and Del at the end still keep
// it, so the mode does not depend on whether the line changed.
INSTANTIATE_TEST_SUITE_P(
    Modes, InsertModeTest,
    testing::Values(ModeCase{"word_left", word_left, false},
                    ModeCase{"erase_to_end", erase_to_end, false},
                    ModeCase{"word_right", word_right, false}, ModeCase{"ctrl_j", ctrl_j, false},
                    ModeCase{"home", home, false}, ModeCase{"end", end, false},
                    ModeCase{"erase_line", esc, false}, ModeCase{"right", right, false},
                    ModeCase{"left", left, false}, ModeCase{"ins", ins, false},
                    ModeCase{"backspace", backspace, true}, ModeCase{"tab", tab, true},
                    ModeCase{"ctrl_t", ctrl_t, true}, ModeCase{"del", del, true},
                    ModeCase{"beep", bell, true}, ModeCase{"typed", "x", true},
                    // Switched off even where the action has nothing to do.
                    ModeCase{"home_at_start", home, false, home},
                    ModeCase{"left_at_start", left, false, home},
                    ModeCase{"word_left_at_start", word_left, false, home},
                    ModeCase{"end_at_end", end, false, ""},
                    ModeCase{"word_right_at_end", word_right, false, ""},
                    ModeCase{"erase_to_end_at_end", erase_to_end, false, ""},
                    ModeCase{"erase_line_on_empty_line", esc, false, esc},
                    ModeCase{"backspace_on_empty_line", backspace, true, esc},
                    ModeCase{"del_at_end", del, true, ""}),
    CaseName{});

// Three keys give three waits here, since the empty type_ahead adds one before the first key. The
// columns follow from the two-column prompt: 3 on the empty line and 5 behind "ab".
TEST(LineEditorCursor, ShownOnlyWhileWaiting) {
    Editing rig;
    rig.keys.type_ahead("");  // the editor waits before the first key
    rig.keys.type_slowly("ab" + enter);
    rig.editor.edit();
    ASSERT_EQ(rig.keys.waits().size(), 3u);
    for (const auto& seen : rig.keys.waits()) {
        EXPECT_TRUE(seen.visible);
        EXPECT_EQ(seen.row, 1);
    }
    EXPECT_EQ(rig.keys.waits()[0].column, 3);
    EXPECT_EQ(rig.keys.waits()[2].column, 5);
    // Once edit() has returned, the cursor is hidden again.
    EXPECT_FALSE(rig.display.shown().cursor_visible);
    // Every empty poll runs the keyboard-event check before waiting.
    EXPECT_EQ(rig.events.checks, 3);
}

// The special keys are pressed between the a and the b, so the result "ab" shows that none of them
// entered text or moved the cursor. The single bell comes from the beep key.
TEST(LineEditorKeys, FunctionKeysAreSilentBeepKeysBeepIgnoredKeysDoNothing) {
    Editing rig;
    rig.keys.type_slowly("a");
    rig.keys.press({KeyCode::Kind::function_key, 1});
    rig.keys.press({KeyCode::Kind::function_key, 12});
    rig.keys.press({KeyCode::Kind::beep, 0});
    rig.keys.press({KeyCode::Kind::ignored, 0});
    rig.keys.type_slowly("b" + enter);
    EXPECT_EQ(rig.editor.edit(), "ab");
    EXPECT_EQ(rig.display.bells(), 1);
}

// The three stages run in the order filled, then, ahead. The expected length and bells cover the
// whole edit, Enter included.
struct LimitCase {
    const char* name;
    std::size_t filled;  // typed ahead first, all accepted
    std::string then;    // then typed slowly
    std::string ahead;   // then typed ahead, in one waiting group
    std::size_t length;
    int beeps;
};

class LengthLimitTest : public testing::TestWithParam<LimitCase> {};

// Waiting characters are entered in groups of up to 16, and a group that would make the line
// longer than 255 is refused as a whole with one beep. The filling never hits this: 255 characters
// arrive as fifteen groups of 16 and one of 15.
TEST_P(LengthLimitTest, RefusesWholeGroupsPastTheLimit) {
    const LimitCase& c = GetParam();
    Editing rig;
    rig.keys.type_ahead(std::string(c.filled, 'a'));
    rig.keys.type_slowly(c.then);
    // An empty type_ahead is not the same as none: it makes the editor wait, so it is left out
    // when the case has nothing for this stage.
    if (!c.ahead.empty()) rig.keys.type_ahead(c.ahead);
    rig.keys.type_slowly(enter);
    const Text line = rig.editor.edit();
    EXPECT_EQ(line.size(), c.length);
    EXPECT_LE(line.size(), LineEditor::max_line_length);
    EXPECT_EQ(rig.display.bells(), c.beeps);
}

// What counts is the length after the key. Tab at 250 would need 6 blanks and reach 256, so it is
// refused entirely; at 247 it needs one and fits. Overwriting inside a full line adds nothing and
// passes, while a slow run of ten characters from 250 enters five and beeps for the other five.
INSTANTIATE_TEST_SUITE_P(
    Limits, LengthLimitTest,
    testing::Values(LimitCase{"full_line", 255, "", "", 255, 0},
                    LimitCase{"256th_character", 255, "b", "", 255, 1},
                    LimitCase{"overwrite_inside_full_line", 255, home + "bc", "", 255, 0},
                    LimitCase{"insert_into_full_line", 255, home + ins + "b", "", 255, 1},
                    LimitCase{"right_at_end_of_full_line", 255, right, "", 255, 1},
                    LimitCase{"tab_too_long", 250, tab, "", 250, 1},
                    LimitCase{"tab_exactly_fits", 247, tab, "", 248, 0},
                    LimitCase{"tab_overwriting_inside_full_line", 255, home + tab, "", 255, 0},
                    // 240 + 16 is refused as one group; the last 4 fit.
                    LimitCase{"groups_of_16", 240, "", std::string(20, 'b'), 244, 1},
                    // The group before the beeping key enters first; the one after is refused.
                    LimitCase{"group_enters_before_a_beeping_key", 240, "",
                              std::string(10, 'b') + bell + std::string(10, 'c'), 250, 2},
                    LimitCase{"slow_keys_one_by_one", 250, std::string(10, 'b'), "", 255, 5}),
    CaseName{});

// Home and Right put the cursor on index 1, so X and Y replace two characters and the length stays
// 1 + 2 + 252 = 255.
TEST(LineEditorTypeAhead, OverwriteInsideFullLineKeepsTheRest) {
    Editing rig;
    rig.keys.type_ahead(std::string(255, 'a'));
    rig.keys.type_slowly(home + right + "XY" + enter);
    EXPECT_EQ(rig.editor.edit(), "aXY" + std::string(252, 'a'));
}

// The keys wait as one run, but "abc" has to be entered before Home acts on it; the x then
// replaces the a, and End brings the d behind the c. As Enter is already waiting too, the editor
// never comes to a wait.
TEST(LineEditorTypeAhead, GroupEntersBeforeAnEditingKeyAndKeysTypedBeforeTheInputCount) {
    Editing rig;
    // Typed while the program was busy, before the editor started.
    rig.keys.type_ahead("abc" + home + "x" + end + "d" + enter);
    EXPECT_EQ(rig.editor.edit(), "xbcd");
    EXPECT_TRUE(rig.keys.waits().empty());
}

// Each entered group is one screen update: the frame changes between two reads of a key at
// most once per group.
TEST(LineEditorTypeAhead, GroupsOfSixteenAreOneUpdateEach) {
    Editing rig;
    rig.keys.type_ahead(std::string(40, 'z'));
    rig.keys.type_slowly(enter);
    // The starting frame is taken after the prompt was written, so the prompt does not count as an
    // update.
    int updates = 0;
    platform::Frame last = rig.display.shown();
    // Runs at each read of a key and compares the shown frame with the one at the read before.
    // Several changes between two reads would count as one, and none after the last read is seen.
    rig.keys.at_read = [&] {
        updates += rig.display.shown() != last;
        last = rig.display.shown();
    };
    EXPECT_EQ(rig.editor.edit(), std::string(40, 'z'));
    EXPECT_EQ(updates, 3);  // 16, 16, then the last 8 before the wait
    EXPECT_EQ(rig.row(1), "? " + std::string(40, 'z'));
}

// The prompt leaves two columns free on the 80-column row, so "ab" ends row 1 and "cd" begins row
// 2.
TEST(LineEditorRows, TextRunsOnToTheNextRow) {
    Editing rig(std::string(78, 'p'));
    rig.keys.type_slowly("abcd" + left + left + left + enter);
    EXPECT_EQ(rig.editor.edit(), "abcd");
    EXPECT_EQ(rig.row(1), std::string(78, 'p') + "ab");
    EXPECT_EQ(rig.row(2), "cd");
    // Without a wait before the first key, record i shows the state after i + 1 keys: record 3
    // follows "abcd" and record 6 follows the third Left.
    const auto& seen = rig.keys.waits();
    ASSERT_EQ(seen.size(), 7u);  // a wait before every key but the first
    EXPECT_EQ(seen[3].row, 2);   // after "abcd": behind the d
    EXPECT_EQ(seen[3].column, 3);
    EXPECT_EQ(seen[5].row, 2);  // on the c, column 1
    EXPECT_EQ(seen[5].column, 1);
    EXPECT_EQ(seen[6].row, 1);  // one more left: the last column of the row above
    EXPECT_EQ(seen[6].column, 80);
}

// The prompt and "abc" fill exactly 77 + 3 = 80 columns. The cursor belongs behind the c, which is
// column 1 of the row below, and that cell is cleared for it although no text has reached it.
TEST(LineEditorRows, CursorNeverRestsPastTheLastColumn) {
    Editing rig(std::string(77, 'p'));
    // The indexes of at() count from zero, so this is row 2, column 1 as row() and waits() count.
    rig.display.frame().at(1, 0).character = '#';  // whatever stood below is blanked
    rig.keys.type_slowly("abc" + enter);
    rig.editor.edit();
    EXPECT_EQ(rig.row(1), std::string(77, 'p') + "abc");
    EXPECT_EQ(rig.row(2), "");
    EXPECT_EQ(rig.keys.waits().back().row, 2);
    EXPECT_EQ(rig.keys.waits().back().column, 1);
}

// After 80 characters the wrap is still pending. The editor settles it before the first key, which
// the empty type_ahead makes visible as the front record, and Home later returns to that same
// position.
TEST(LineEditorRows, PromptEndingOnTheLastColumnStartsTheLineOnTheNextRow) {
    Editing rig(std::string(80, 'p'));
    rig.keys.type_ahead("");
    rig.keys.type_slowly("ab" + home + enter);
    rig.editor.edit();
    EXPECT_EQ(rig.row(1), std::string(80, 'p'));
    EXPECT_EQ(rig.row(2), "ab");
    EXPECT_EQ(rig.keys.waits().front().row, 2);
    EXPECT_EQ(rig.keys.waits().front().column, 1);
    EXPECT_EQ(rig.keys.waits().back().column, 1);  // Home stops at the first typed character
}

// Inserting X before "abcd" pushes the b from the end of row 1 to the start of row 2. The four
// backspaces from the end then take d, c, b and a, which must also clear row 2.
TEST(LineEditorRows, InsertAndDeleteMoveTextAcrossRows) {
    Editing rig(std::string(78, 'p'));
    rig.keys.type_slowly("abcd" + home + ins + "X");
    rig.keys.type_slowly(end + backspace + backspace + backspace + backspace + enter);
    struct Seen {
        std::string first, second;
    };
    std::vector<Seen> rows;
    // Copies both rows at each wait, because the state after the insertion is overwritten by the
    // later deletions. Seven keys lead up to the X, so it shows in entry 6.
    rig.keys.at_wait = [&](std::size_t) { rows.push_back({rig.row(1), rig.row(2)}); };
    EXPECT_EQ(rig.editor.edit(), "X");
    ASSERT_GE(rows.size(), 8u);
    EXPECT_EQ(rows[6].first, std::string(78, 'p') + "Xa");  // after the inserted X
    EXPECT_EQ(rows[6].second, "bcd");
    EXPECT_EQ(rig.row(1), std::string(78, 'p') + "X");
    EXPECT_EQ(rig.row(2), "");
}

// From column 75 six digits fit on row 24, and the seventh needs a new row. The window scrolls by
// one, which moves the line's start to row 23; Home must go there and not to the row where typing
// began. Row 25 lies outside the scrolling window and stays empty.
TEST(LineEditorRows, FollowsTheLineWhenTheWindowScrolls) {
    Editing rig("");
    rig.screen.write_text("top");
    rig.screen.move_cursor({24, 75});
    rig.keys.type_slowly("0123456789" + home + "X" + enter);
    EXPECT_EQ(rig.editor.edit(), "X123456789");
    EXPECT_EQ(rig.row(1), "");  // "top" scrolled away
    EXPECT_EQ(rig.row(23), std::string(74, ' ') + "X12345");
    EXPECT_EQ(rig.row(24), "6789");
    EXPECT_EQ(rig.row(25), "");
    EXPECT_EQ(rig.keys.waits().back().row, 23);
    EXPECT_EQ(rig.keys.waits().back().column, 76);
}

// On the last row of the text window both the deferred-wrap start and the right-edge rule need
// a row below: the window scrolls for each, and the line and its cursor move up with it.
TEST(LineEditorRows, AtTheBottomRowTheWindowScrollsForTheStartAndForTheCursor) {
    Editing rig("");
    rig.screen.move_cursor({24, 1});
    rig.screen.write_text(std::string(80, 'p'));
    rig.keys.type_ahead("");
    rig.keys.type_ahead(std::string(80, 'a'));
    rig.keys.type_slowly(home + enter);
    EXPECT_EQ(rig.editor.edit(), std::string(80, 'a'));
    EXPECT_EQ(rig.row(22), std::string(80, 'p'));
    EXPECT_EQ(rig.row(23), std::string(80, 'a'));
    EXPECT_EQ(rig.row(24), "");
    EXPECT_EQ(rig.row(25), "");
    const auto& seen = rig.keys.waits();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].row, 24);  // the prompt has moved up; the line starts below it
    EXPECT_EQ(seen[0].column, 1);
    EXPECT_EQ(seen[1].row, 24);  // behind the 80th character: column 1 of the new last row
    EXPECT_EQ(seen[1].column, 1);
    EXPECT_EQ(seen[2].row, 23);  // Home
    EXPECT_EQ(seen[2].column, 1);
}

// Only what changed is rewritten: cells are marked before the last key, and the cells the
// editor wrote lose the mark.
struct RewriteCase {
    const char* name;
    std::string before;  // typed slowly
    std::string key;     // the last key
    int cells_written;
};

class RewriteTest : public testing::TestWithParam<RewriteCase> {};

// A cell that gets rewritten takes on the editor's own attribute, even if its character stays the
// same, so the lost marks count the writes and not the visible changes.
TEST_P(RewriteTest, WritesFromTheFirstChangedPosition) {
    const RewriteCase& c = GetParam();
    Editing rig;
    rig.keys.type_slowly(c.before + c.key + enter);
    // Record i follows i + 1 keys, so this wait follows the last key of `before`. The text must
    // not be empty, or the unsigned subtraction would wrap around.
    const std::size_t marked_at = c.before.size() - 1;  // the wait before the last key
    // Has to differ from the attribute the editor writes with, or rewritten cells could not be
    // told from untouched ones.
    constexpr std::uint8_t mark = 0x70;
    rig.keys.at_wait = [&](std::size_t wait) {
        // Marking again at the wait before Enter would cover up what the last key wrote.
        if (wait != marked_at) return;
        for (auto& cell : rig.display.frame().cells) cell.attribute = mark;
    };
    rig.editor.edit();
    int written = 0;
    for (const auto& cell : rig.display.shown().cells) written += cell.attribute != mark;
    EXPECT_EQ(written, c.cells_written);
}

// An insertion at the start of "abcdef" rewrites all 7 cells of the new line. A deletion there
// writes the 5 remaining characters and one blank over the old end, which makes 6. Overwriting the
// e also rewrites the f behind it, hence 2.
INSTANTIATE_TEST_SUITE_P(
    Updates, RewriteTest,
    testing::Values(RewriteCase{"typed_at_end", "abcdef", "g", 1},
                    RewriteCase{"overwrite_inside_to_line_end", "abcdef" + left + left, "x", 2},
                    RewriteCase{"insert_inside", "abcdef" + home + ins, "x", 7},
                    RewriteCase{"delete_inside", "abcdef" + home, del, 6},
                    RewriteCase{"erase_to_end", "abcdef" + left + left, erase_to_end, 2},
                    RewriteCase{"cursor_move", "abcdef", left, 0}),
    CaseName{});

// Home and the overwriting "de" leave the cursor on the c, in column 5. The break moves it behind
// the line, to column 6, and the waiting "de" is entered before the break takes effect.
TEST(LineEditorBreak, CtrlCPlacesTheCursorBehindTheTypedText) {
    Editing rig;
    rig.keys.type_slowly("abc" + home);
    rig.keys.type_ahead("de" + typed_break);
    EXPECT_THROW(rig.editor.edit(), BreakStop);
    EXPECT_EQ(rig.row(1), "? dec");
    EXPECT_EQ(rig.screen.cursor(), (CursorPosition{1, 6}));
}

// A break noted while the editor waits leaves the cursor where it was shown, for the report to
// stand there; the terminal's Ctrl+C, noted by the keyboard hook rather than read as a key, still
// ends the input as the break code does, behind the typed text.
TEST(LineEditorBreak, BreakNotedWhileWaitingPlacesTheCursorByItsKind) {
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed);
        Editing rig;
        // The checks run at empty polls, and the first key needs none. They come before b, c, Left
        // and x, so the fourth finds the cursor on the c, in column 5, with the x still unread.
        rig.events.break_at = 4;  // noted after Left, before the x
        rig.events.break_typed = typed;
        rig.keys.type_slowly("abc" + left + "x");
        EXPECT_THROW(rig.editor.edit(), BreakStop);
        EXPECT_EQ(rig.screen.cursor(), (CursorPosition{1, typed ? 6 : 5}));
        EXPECT_EQ(rig.row(1), "? abc");
    }
}

// The key switches a setting of the screen and writes nothing itself; row 25 follows at the next
// clear_screen. The second edit on the same rig switches it off again, and the row again changes
// with the clearing. The expected numbers stand eight columns apart.
TEST(LineEditorFunctionKeyLine, CtrlTShowsAtTheNextClearScreen) {
    Editing rig;
    rig.keys.type_slowly(ctrl_t + enter);
    rig.editor.edit();
    EXPECT_TRUE(rig.screen.function_key_line_shown());
    EXPECT_EQ(rig.row(25), "");
    rig.screen.clear_screen(-1);
    EXPECT_EQ(rig.row(25),
              "1       2       3       4       5       6       7       8       9       10");
    rig.keys.type_slowly(ctrl_t + enter);
    rig.editor.edit();
    EXPECT_FALSE(rig.screen.function_key_line_shown());
    rig.screen.clear_screen(-1);
    EXPECT_EQ(rig.row(25), "");
}

// Left puts the cursor on the last of the 20 letters and b replaces it, so editing codes work from
// a file as well. Neither waits nor keyboard-event checks take place, but the display still gets
// the echo.
TEST(LineEditorRedirected, InputFromAFileIsTakenInGroupsWithoutWaiting) {
    Editing rig("? ", /*input_is_console=*/false);
    rig.keys.type_ahead(std::string(20, 'a') + left + "b\r");
    EXPECT_EQ(rig.editor.edit(), std::string(19, 'a') + "b");
    EXPECT_TRUE(rig.keys.waits().empty());
    EXPECT_EQ(rig.events.checks, 0);
    EXPECT_EQ(rig.row(1), "? " + std::string(19, 'a') + "b");
}

// The input ends without an Enter, so the "abc" already taken is not returned as a line.
TEST(LineEditorRedirected, EndOfInputRaisesError62) {
    Editing rig("? ", /*input_is_console=*/false);
    rig.keys.type_ahead("abc");
    try {
        rig.editor.edit();
        FAIL() << "no error at the end of the input";
    } catch (const RunTimeError& error) {
        EXPECT_EQ(error.message_id, testing_support::message_id_of_error(62));
    }
}

// The d that was typed over never reaches the file, and Home before Enter does not shorten what is
// written: the file gets the finished line, while the display shows the editing.
TEST(LineEditorRedirected, OutputToAFileGetsTheAcceptedLineOnceAndTheDisplayTheEcho) {
    Editing rig("", /*input_is_console=*/true, /*output_is_console=*/false);
    rig.keys.type_slowly("abd" + left + "c" + home + enter);
    EXPECT_EQ(rig.editor.edit(), "abc");
    EXPECT_EQ(rig.handles.output(), "abc");
    EXPECT_EQ(rig.row(1), "abc");
}

// The same editing as on a console, with the result going to the output handle and row 1 of the
// display staying empty.
TEST(LineEditorRedirected, BothRedirectedEchoesNowhere) {
    Editing rig("", /*input_is_console=*/false, /*output_is_console=*/false);
    rig.keys.type_ahead("xyz" + left + "Z\r");
    EXPECT_EQ(rig.editor.edit(), "xyZ");
    EXPECT_EQ(rig.handles.output(), "xyZ");
    EXPECT_EQ(rig.row(1), "");
}

// The deleted d must not be printed, so the printer cannot be fed key by key. The line is printed
// in full although the cursor is at its start when Enter comes.
TEST(LineEditorPrinterEcho, PrinterGetsTheAcceptedLineOnlyOnce) {
    Editing rig;
    rig.screen.toggle_printer_echo();
    rig.keys.type_slowly("abd" + backspace + "c" + home + enter);
    EXPECT_EQ(rig.editor.edit(), "abc");
    EXPECT_EQ(rig.printed, "abc");
}

}  // namespace
}  // namespace torvelin::runtime
