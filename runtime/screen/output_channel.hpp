#pragma once

#include <cstdint>

#include "runtime/common/channel_target.hpp"
#include "runtime/common/file_lookup.hpp"
#include "runtime/common/text.hpp"
#include "runtime/screen/screen.hpp"

namespace torvelin::runtime {

// Where print items go: the screen, or the file of a print statement from its channel
// selection up to the next reset.
class OutputChannel {
public:
    OutputChannel(Screen& screen, FileLookup& files);
    OutputChannel(const OutputChannel&) = delete;
    OutputChannel& operator=(const OutputChannel&) = delete;

    // Makes the file the destination of the items that follow. The lookup raises 52 or 54, and
    // the channel then stays as it was.
    void select_file_for_print(std::int16_t file_number);

    // One print item: the fit rule on the current target, the text, and for the item that ends
    // the statement a line end and the reset.
    void print_text(const Text& text, bool ends_line);

    // Back to the screen; a file that was current is told first. Runs at the end of a print item
    // with line end, in end of statement after an output statement, and at every run-time error.
    void reset();

    ChannelTarget& current() const;

private:
    Screen& screen_;
    FileLookup& files_;
    ChannelTarget* file_ = nullptr;  // the selected file, or nothing while the screen is current
};

}  // namespace torvelin::runtime
