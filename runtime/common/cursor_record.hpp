#pragma once

namespace torvelin::runtime {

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
