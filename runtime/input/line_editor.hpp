#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "runtime/common/key_source.hpp"
#include "runtime/common/text.hpp"
#include "runtime/screen/screen.hpp"

namespace torvelin::runtime {

// The line editor of an input statement: lets the operator type and edit one line at the
// screen's cursor until Enter, and hands the accepted line back. The prompt stays out of
// reach: the cursor never goes left of the first typed character.
//
// Typed characters collect in a pending group that enters the line at once when no further
// key is waiting, so keys typed faster than the screen is updated reach the line in groups of
// up to 16 and each group costs one screen update.
class LineEditor {
public:
    static constexpr std::size_t max_line_length = 255;
    static constexpr std::size_t max_group_length = 16;

    // `ring_bell` sounds the beep; `input_is_console` is false when the keys are the bytes of a
    // redirected standard input.
    LineEditor(Screen& screen, KeySource& keys, KeyboardEventCheck& events,
               std::function<void()> ring_bell, bool input_is_console);

    // Runs until Enter and returns the whole line, whatever the cursor position. Ctrl+C
    // reaching the editor places the cursor behind the typed text and throws BreakStop; a break
    // noted while it waits leaves the cursor where it is shown. The key source's errors (the end
    // of a redirected input) pass through.
    Text edit();

    // What the operator is editing: the line without the pending group, the cursor index.
    const Text& line() const { return line_; }
    std::size_t cursor_index() const { return cursor_; }
    bool insert_mode() const { return insert_; }

private:
    struct Place {
        int row;
        int column;
    };

    KeyCode next_key();
    void type(std::uint8_t character);
    void enter_pending();
    // Acts on a control code; true when it accepted the line.
    bool act(std::uint8_t code);
    void erase(std::size_t from, std::size_t count);
    void beep();
    void accept();

    void start_on_screen();
    Place place_of(std::size_t index) const;
    void follow_scrolls();
    void show_from(std::size_t first_changed, std::size_t old_length);
    void write_cell_at(std::size_t index, std::uint8_t character);
    void show_cursor();

    Screen& screen_;
    KeySource& keys_;
    KeyboardEventCheck& events_;
    std::function<void()> ring_bell_;
    const bool echo_;

    Text line_;
    Text pending_;
    std::size_t cursor_ = 0;
    bool insert_ = false;
    bool mark_shown_ = false;

    // Where index 0 of the line stands; moved up whenever the text window scrolls.
    Place origin_{1, 1};
    std::uint64_t scrolls_seen_ = 0;
};

}  // namespace torvelin::runtime
