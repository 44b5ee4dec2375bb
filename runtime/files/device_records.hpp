#pragma once

#include <cstdint>

#include "runtime/common/byte_sink.hpp"
#include "runtime/files/open_file.hpp"
#include "runtime/screen/screen.hpp"

namespace torvelin::runtime {

// SCRN: everything goes to the screen's own text output on the display, with the display's
// column, the screen's width and its line end, even while standard output is redirected; there
// is no buffer and nothing to close.
class ScreenDevice final : public OpenFile {
public:
    explicit ScreenDevice(Screen& screen) : screen_(screen) {}
    int column() const override { return screen_.cursor().column; }
    int width() const override { return screen_.width(); }
    void write_text(const Text& text) override { screen_.write_text_on_display(text); }
    void write_byte(std::uint8_t byte) override { screen_.write_byte_on_display(byte); }
    void line_end() override { screen_.write_byte_on_display(0x0D); }
    void close() override {}

private:
    Screen& screen_;
};

// CONS: each byte to the console at once, byte FFh excepted; no width limit, CR LF line ends.
class ConsoleDevice final : public OpenFile {
public:
    explicit ConsoleDevice(ByteSink& console) : console_(console) {}
    int column() const override { return column_ + 1; }
    int width() const override { return 255; }
    void write_text(const Text& text) override;
    void write_byte(std::uint8_t byte) override;
    void line_end() override;
    void close() override {}

private:
    ByteSink& console_;
    std::uint8_t column_ = 0;
};

}  // namespace torvelin::runtime
