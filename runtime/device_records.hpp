#pragma once

#include <cstdint>

#include "runtime/byte_sink.hpp"
#include "runtime/open_file.hpp"

namespace torvelin::runtime {

// SCRN: everything goes to the screen's display side (its text output on the display, even while
// standard output is redirected), with its column, width and line end; there is no buffer and
// nothing to close.
class ScreenDevice final : public OpenFile {
public:
    explicit ScreenDevice(ChannelTarget& screen) : screen_(screen) {}
    int column() const override { return screen_.column(); }
    int width() const override { return screen_.width(); }
    void write_text(const Text& text) override { screen_.write_text(text); }
    void write_byte(std::uint8_t byte) override { screen_.write_byte(byte); }
    void line_end() override { screen_.line_end(); }
    void close() override {}

private:
    ChannelTarget& screen_;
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
