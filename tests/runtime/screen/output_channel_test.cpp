/*
 * Tests how a channel sends printed text either to the screen or to a file chosen by number. A
 * selection holds until a reset or a print with line end, after which the screen is current again
 * and the file has been told once. Two fakes stand in for the file side: a target that records its
 * bytes, and a lookup that raises errors for numbers it does not accept. The same channel also
 * applies the fit rule, which may put a line end before a text.
 */
#include "runtime/screen/output_channel.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/host/memory_standard_handles.hpp"
#include "platform/terminal/memory_display.hpp"
#include "runtime/common/run_time_error.hpp"
#include "tests/support/error_numbers.hpp"

namespace torvelin::runtime {
namespace {

// An open file as the channel sees it: the bytes it received, its column, and how often it was
// told that it stopped being current.
class RecordingFile : public ChannelTarget {
public:
    explicit RecordingFile(int width) : width_(width) {}
    int column() const override { return column_; }
    int width() const override { return width_; }
    // Goes through write_byte so that texts and single bytes move the column alike. Nothing wraps
    // here, so a CR LF among the recorded bytes comes from a line_end call by the channel.
    void write_text(const Text& text) override {
        for (const char c : text) write_byte(static_cast<std::uint8_t>(c));
    }
    void write_byte(std::uint8_t byte) override {
        bytes.push_back(static_cast<char>(byte));
        ++column_;
    }
    void line_end() override {
        bytes += "\r\n";
        column_ = 1;
    }
    void end_of_print() override { ++ends_of_print; }

    // Puts the file at a column without adding bytes, so that a fit case can start mid-line with
    // an empty record.
    void set_column(int column) { column_ = column; }

    std::string bytes;
    int ends_of_print = 0;

private:
    int width_;
    int column_ = 1;
};

// File 1 is open for output, file 2 for input; nothing else is open.
class TwoFiles : public FileLookup {
public:
    // Raises before returning, so a refused number gives the channel no target to switch to. The
    // tests expect 54 for file 2 and 52 for the other refused numbers.
    ChannelTarget& lookup_for_print(std::int16_t file_number) override {
        if (file_number < 1 || file_number > 255) raise_error(Error::bad_file_name_or_number);
        if (file_number == 2) raise_error(Error::bad_file_mode);
        if (file_number != 1) raise_error(Error::bad_file_name_or_number);
        return output;
    }
    RecordingFile output{255};
};

class OutputChannelTest : public testing::Test {
protected:
    // Declaration order matters: the screen is built on the display and the handles, and the
    // channel on the screen and the files, so each must exist before its user and outlive it.
    platform::MemoryDisplay display;
    platform::MemoryStandardHandles handles{true, true};
    Screen screen{display, handles, [] { return std::unique_ptr<ByteSink>(); }};
    TwoFiles files;
    OutputChannel channel{screen, files};

    // Rows count from 1 here and from 0 in the frame. Blank cells come back as spaces, so expected
    // texts need their trailing blanks.
    std::string screen_row(int row, int length) {
        std::string text;
        for (int column = 0; column < length; ++column) {
            text.push_back(static_cast<char>(display.shown().at(row - 1, column).character));
        }
        return text;
    }
};

// Three tokens of 2 + 2 + 1 bytes reach both sides, which leaves the cursor at column 6; the three
// resets account for the three ends of print.
TEST_F(OutputChannelTest, CardDumpTokenGoesToTheFileThenToTheScreen) {
    screen.clear_screen(-1);
    for (const char* token : {"1 ", "0 ", " "}) {
        channel.select_file_for_print(1);
        channel.print_text(token, false);
        // Without this reset the second print of the token would go to the file again.
        channel.reset();  // end of statement
        channel.print_text(token, false);
    }
    EXPECT_EQ(files.output.bytes, "1 0  ");
    EXPECT_EQ(screen_row(1, 6), "1 0   ");
    EXPECT_EQ(screen.cursor(), (CursorPosition{1, 6}));
    EXPECT_EQ(files.output.ends_of_print, 3);
    EXPECT_EQ(&channel.current(), &screen);
}

TEST_F(OutputChannelTest, PrintWithLineEndResetsTheChannelByItself) {
    screen.clear_screen(-1);
    channel.select_file_for_print(1);
    // An empty text with line end still writes CR LF, and the channel goes back to the screen
    // without a reset call.
    channel.print_text("", true);
    EXPECT_EQ(files.output.bytes, "\r\n");
    EXPECT_EQ(files.output.ends_of_print, 1);
    EXPECT_EQ(&channel.current(), &screen);
    channel.print_text("Carte lue", false);
    EXPECT_EQ(files.output.bytes, "\r\n");
    EXPECT_EQ(screen_row(1, 9), "Carte lue");
}

TEST_F(OutputChannelTest, ResetOnTheScreenTellsNoFile) {
    channel.reset();
    channel.select_file_for_print(1);
    channel.reset();
    channel.reset();
    // Only the second of the three resets finds a file selected; the others find the screen and
    // tell nobody.
    EXPECT_EQ(files.output.ends_of_print, 1);
}

TEST_F(OutputChannelTest, FailedSelectionLeavesTheChannelAsItWas) {
    struct Failure {
        std::int16_t file_number;
        int error;
    };
    for (const bool file_selected_before : {false, true}) {
        for (const Failure failure :
             {Failure{0, 52}, Failure{-1, 52}, Failure{256, 52}, Failure{3, 52}, Failure{2, 54}}) {
            SCOPED_TRACE(std::to_string(failure.file_number) +
                         (file_selected_before ? " after file 1" : " on the screen"));
            // The round before may have left file 1 selected, so each round starts again from the
            // screen.
            channel.reset();
            if (file_selected_before) channel.select_file_for_print(1);
            // Compares target addresses, so falling back to the screen after a failed selection
            // from file 1 would be noticed.
            ChannelTarget* const before = &channel.current();
            try {
                channel.select_file_for_print(failure.file_number);
                ADD_FAILURE() << "no error";
            } catch (const RunTimeError& error) {
                EXPECT_EQ(error.message_id, testing_support::message_id_of_error(failure.error));
            }
            EXPECT_EQ(&channel.current(), before);
        }
    }
}

struct FileFitCase {
    const char* name;
    int width;
    int column;
    std::size_t length;
    bool line_end_first;
};

// A line end comes first when the text is not empty, the column is past 1 and the last byte would
// pass the width: 60 + 30 - 1 = 89 breaks at width 80, while 51 + 30 - 1 = 80 fits. Width 255 is
// exempt, even for 300 bytes from column 2.
TEST(OutputChannelFitRule, OnAFileTarget) {
    const std::vector<FileFitCase> cases = {
        {"a file never breaks", 255, 200, 100, false},
        {"a file never breaks, even 300 bytes", 255, 2, 300, false},
        {"a screen-wide device breaks", 80, 60, 30, true},
        {"a screen-wide device fits exactly", 80, 51, 30, false},
        {"256 bytes on a started line break", 80, 2, 256, true},
        {"nothing at column 1", 80, 1, 300, false},
        {"an empty text never breaks", 80, 81, 0, false},
    };
    for (const FileFitCase& c : cases) {
        SCOPED_TRACE(c.name);
        platform::MemoryDisplay display;
        platform::MemoryStandardHandles handles(true, true);
        Screen screen(display, handles, [] { return std::unique_ptr<ByteSink>(); });
        struct OneFile : FileLookup {
            explicit OneFile(int width) : file(width) {}
            ChannelTarget& lookup_for_print(std::int16_t) override { return file; }
            RecordingFile file;
        } files(c.width);
        OutputChannel channel(screen, files);
        files.file.set_column(c.column);
        channel.select_file_for_print(1);
        channel.print_text(std::string(c.length, 'x'), false);
        EXPECT_EQ(files.file.bytes, (c.line_end_first ? "\r\n" : "") + std::string(c.length, 'x'));
        // Printing without a line end keeps the file selected, even if the fit rule wrote a line
        // end of its own.
        EXPECT_EQ(&channel.current(), &files.file);
    }
}

TEST_F(OutputChannelTest, OneDumpLineReachesFileAndScreenAlike) {
    screen.clear_screen(-1);
    std::string expected;
    for (int token = 0; token < 32; ++token) {
        const char* text = token % 3 == 0 ? "1 " : "0 ";
        channel.select_file_for_print(1);
        channel.print_text(text, false);
        channel.reset();
        channel.print_text(text, false);
        expected += text;
        // After every fourth token an extra blank goes to both sides: 32 x 2 + 8 = 72 bytes, short
        // of 80, so the screen row never breaks.
        if (token % 4 == 3) {
            channel.select_file_for_print(1);
            channel.print_text(" ", false);
            channel.reset();
            channel.print_text(" ", false);
            expected += " ";
        }
    }
    channel.select_file_for_print(1);
    // This print ends the file's line and by that gives the channel back to the screen, so the
    // next, identical call ends the screen's line instead. The file therefore holds one CR LF.
    channel.print_text("", true);
    channel.print_text("", true);
    EXPECT_EQ(expected.size(), 72u);
    EXPECT_EQ(files.output.bytes, expected + "\r\n");
    EXPECT_EQ(screen_row(1, 72), expected);
    EXPECT_EQ(screen.cursor(), (CursorPosition{2, 1}));
}

}  // namespace
}  // namespace torvelin::runtime
