#pragma once

#include <cstdint>

#include "runtime/text.hpp"

namespace torvelin::runtime {

// One side of the output channel: the screen, or the open-file record of a file number. Print
// items are written through these operations whichever side is current.
class ChannelTarget {
public:
    virtual ~ChannelTarget() = default;
    // The printing column, counted from 1 (width + 1 in the screen's deferred wrap state).
    virtual int column() const = 0;
    // 255 stands for no limit: the fit rule then never breaks a line.
    virtual int width() const = 0;
    virtual void write_text(const Text& text) = 0;
    virtual void write_byte(std::uint8_t byte) = 0;
    virtual void line_end() = 0;
    // Called when the channel stops being current (a character device flushes here).
    virtual void end_of_print() {}
};

// Finds the record that a print statement names (errors 52 and 54 when it cannot).
class FileLookup {
public:
    virtual ~FileLookup() = default;
    virtual ChannelTarget& lookup_for_print(std::int16_t file_number) = 0;
};

// Where the screen service keeps its cursor: the reports written through the console continue
// from it, and move it down after each line end they write.
struct CursorPosition {
    int row;     // 1 to 25
    int column;  // 1 to 81; 81 is the deferred wrap state
    friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

class CursorRecord {
public:
    virtual ~CursorRecord() = default;
    virtual CursorPosition cursor() const = 0;
    virtual void move_cursor(CursorPosition position) = 0;
};

}  // namespace torvelin::runtime
