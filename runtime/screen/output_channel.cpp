#include "runtime/screen/output_channel.hpp"

#include <cstddef>

namespace torvelin::runtime {

namespace {

// A width of 255 is a file's: its lines never break.
constexpr int unlimited_width = 255;

// A text that does not fit on the rest of a started line begins a new one. Widths are at most
// 255, so a text of 256 bytes or more on a started line always begins a new one as well.
bool needs_line_end_first(const ChannelTarget& target, std::size_t length) {
    const int width = target.width();
    // A file's column is not asked for: its lines never break.
    if (width == unlimited_width) return false;
    const int column = target.column();
    if (column <= 1) return false;
    return static_cast<std::ptrdiff_t>(length) > width - column + 1;
}

}  // namespace

OutputChannel::OutputChannel(Screen& screen, FileLookup& files) : screen_(screen), files_(files) {}

void OutputChannel::select_file_for_print(std::int16_t file_number) {
    file_ = &files_.lookup_for_print(file_number);
}

void OutputChannel::print_text(const Text& text, bool ends_line) {
    ChannelTarget& target = current();
    if (needs_line_end_first(target, text.size())) target.line_end();
    target.write_text(text);
    if (!ends_line) return;
    target.line_end();
    reset();
}

void OutputChannel::reset() {
    ChannelTarget* const file = file_;
    if (!file) return;
    // The screen is the channel again before the file is told, so that a failing flush is
    // reported with the channel already reset.
    file_ = nullptr;
    file->end_of_print();
}

ChannelTarget& OutputChannel::current() const {
    return file_ ? *file_ : screen_;
}

}  // namespace torvelin::runtime
