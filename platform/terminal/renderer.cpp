#include "platform/terminal/renderer.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/terminal/cp437.hpp"

namespace torvelin::platform {

int terminal_colour(int pc_colour) {
    return ((pc_colour & 1) << 2) | (pc_colour & 2) | ((pc_colour & 4) >> 2) | (pc_colour & 8);
}

namespace {

constexpr std::uint8_t blink_bit = 0x80;

// The pen that every update leaves the terminal in, so that the next one knows it: the attribute
// that most of the screen's text has.
constexpr std::uint8_t resting_pen = 0x07;

// The PC cursor blinks; overwrite shows it as an underline, insert as a block (DECSCUSR 3, 1).
constexpr int blinking_underline = 3;
constexpr int blinking_block = 1;

// 00h and 20h both show as an empty cell.
bool is_blank(std::uint8_t character) {
    return cp437_to_unicode(character) == U' ';
}

bool looks_the_same(const Cell& a, const Cell& b) {
    return a.attribute == b.attribute &&
           cp437_to_unicode(a.character) == cp437_to_unicode(b.character);
}

int visible_rows(TerminalSize size) {
    return std::clamp(size.rows, 0, Frame::height);
}
int visible_columns(TerminalSize size) {
    return std::clamp(size.columns, 0, Frame::width);
}

bool shows_cursor(const Frame& frame, TerminalSize size) {
    return frame.cursor_visible && frame.cursor_row >= 0 && frame.cursor_column >= 0 &&
           frame.cursor_row < visible_rows(size) && frame.cursor_column < visible_columns(size);
}

// The attribute that most blank cells in sight carry: a full redraw clears the terminal in it,
// so that those cells need no byte of their own. Blinking blanks are drawn one by one instead,
// because erasing does not carry the blink.
std::uint8_t commonest_blank_attribute(const Frame& frame, TerminalSize size) {
    std::array<int, 256> count{};
    for (int row = 0; row < visible_rows(size); ++row) {
        for (int column = 0; column < visible_columns(size); ++column) {
            const Cell& cell = frame.at(row, column);
            if (is_blank(cell.character) && (cell.attribute & blink_bit) == 0)
                ++count[cell.attribute];
        }
    }
    const auto commonest = std::max_element(count.begin(), count.end());
    return *commonest == 0 ? std::uint8_t{0x07}
                           : static_cast<std::uint8_t>(commonest - count.begin());
}

// One update in the making: the bytes so far and what they leave the terminal in.
class Drawing {
public:
    Drawing(const TerminalSequences& sequences, TerminalSize size, const Frame& next)
        : s_(sequences),
          size_(size),
          columns_(visible_columns(size)),
          // Erasing reaches the terminal's row ends and its bottom, which on a larger terminal
          // are not the program's cells.
          erases_to_ends_(s_.erases_in_background && size.rows <= Frame::height &&
                          size.columns <= Frame::width),
          blank_tail_start_(blank_tail_start(next)) {}

    std::string out;
    std::optional<std::uint8_t> pen;  // empty when not known
    int row = -1;                     // cursor position; -1 when not known
    int column = -1;
    bool rest_erased = false;  // everything from the cursor down was erased: no row is left

    // The cells of one row that `baseline` (nullptr: nothing known) does not show as `next` does.
    void draw_row(int r, const Frame* baseline, const Frame& next) {
        auto changed = [&](int c) {
            return baseline == nullptr || !looks_the_same(baseline->at(r, c), next.at(r, c));
        };
        for (int c = 0; c < columns_;) {
            if (!changed(c)) {
                ++c;
                continue;
            }
            if (erases_the_rest(r, c, baseline, next)) {
                reach(r, c, next);
                set_pen(next.at(r, c).attribute);
                out += s_.erase_below;
                rest_erased = true;
                return;
            }
            reach(r, c, next);
            const Erase erase = erasable_run(r, c, next, changed);
            if (erase.sequence != nullptr) {
                set_pen(next.at(r, c).attribute);
                out += *erase.sequence;
                c = erase.end;
            } else {
                write(next.at(r, c), r, c);
                ++c;
            }
        }
    }

    void set_pen(std::uint8_t attribute) {
        if (pen == attribute) return;
        const int foreground = terminal_colour(attribute & 0x0F);
        const int background = terminal_colour((attribute >> 4) & 0x07);
        const bool blinks = (attribute & blink_bit) != 0;
        // Blink, and the bold that stands for a bright colour, are only switched off with
        // everything else.
        const bool bold_ends =
            pen && s_.bright_is_bold && (*pen & 0x08) != 0 && (attribute & 0x08) == 0;
        if (!pen || ((*pen & blink_bit) != 0 && !blinks) || bold_ends) {
            out += s_.attributes_off;
            out += s_.foreground[foreground];
            out += s_.background[background];
            if (blinks) out += s_.blink_on;
        } else {
            if ((*pen & 0x0F) != (attribute & 0x0F)) out += s_.foreground[foreground];
            if ((*pen & 0x70) != (attribute & 0x70)) out += s_.background[background];
            if (blinks && (*pen & blink_bit) == 0) out += s_.blink_on;
        }
        pen = attribute;
    }

    // Writes black blanks into every cell of the terminal beyond the frame, row by row, keeping
    // out of the bottom-right cell where writing it would scroll. Leaves the cursor unknown.
    void paint_around_frame() {
        set_pen(resting_pen & 0x0F);
        for (int r = 0; r < size_.rows; ++r) {
            const int from = r < Frame::height ? Frame::width : 0;
            if (from >= size_.columns) continue;
            if (r < Frame::height) {
                out += s_.move_to(r, Frame::width - 1);
                out += s_.forward[1];
            } else if (r == Frame::height || !s_.last_column_wraps_at_once) {
                // Row 26 has an address; below it the cursor steps down from the row above,
                // where writing the last column left it in that row or already on this one.
                out += r == Frame::height ? s_.move_to(r, 0) : std::string("\r\n");
            }
            const bool bottom = r == size_.rows - 1;
            const bool scrolls = bottom && s_.last_column_wraps_at_once;
            const int blanks = size_.columns - from - (scrolls && s_.wrap_off.empty() ? 1 : 0);
            if (scrolls && !s_.wrap_off.empty()) out += s_.wrap_off;
            out.append(static_cast<std::size_t>(blanks), ' ');
            if (scrolls && !s_.wrap_off.empty()) out += s_.wrap_on;
        }
        row = -1;
        column = -1;
    }

private:
    // The shortest way from the cursor to (r, c): an address always works; from a known place a
    // step right, a carriage return or a few line feeds are often shorter.
    std::string best_move(int r, int c) const {
        if (r == row && c == column) return {};
        std::string best = s_.move_to(r, c);
        if (row < 0) return best;
        auto consider = [&](std::string candidate) {
            if (candidate.size() < best.size()) best = std::move(candidate);
        };
        const auto forward = [&](int n) { return s_.forward[static_cast<std::size_t>(n)]; };
        if (r == row) {
            if (c > column) consider(forward(c - column));
            if (c < column) consider(c == 0 ? std::string("\r") : "\r" + forward(c));
        } else if (r > row && r - row <= 3) {
            std::string down = "\r" + std::string(static_cast<std::size_t>(r - row), '\n');
            if (c > 0) down += forward(c);
            consider(std::move(down));
        }
        return best;
    }

public:
    // Brings the cursor to (r, c). Over a short gap of cells that already show what they should,
    // writing them again in the current pen is cheaper than a cursor move.
    void reach(int r, int c, const Frame& next) {
        const std::string move = best_move(r, c);
        if (r == row && column >= 0 && column < c && pen) {
            std::size_t rewrite = 0;
            for (int k = column; k < c && rewrite <= move.size(); ++k) {
                const Cell& cell = next.at(r, k);
                if (cell.attribute != *pen)
                    rewrite = move.size() + 1;
                else
                    rewrite += s_.glyphs[cell.character].size();
            }
            if (rewrite <= move.size()) {
                for (int k = column; k < c; ++k) write(next.at(r, k), r, k);
                return;
            }
        }
        out += move;
        row = r;
        column = c;
    }

private:
    struct Erase {
        int end = 0;                            // the first cell after the erased ones
        const std::string* sequence = nullptr;  // nullptr: the cells are written instead
    };

    bool erasable(const Cell& cell) const {
        return is_blank(cell.character) && (cell.attribute & blink_bit) == 0;
    }

    // Row-major index, among the visible cells, of the first cell of the blank run in one
    // attribute that ends the screen; past the end when the last cell is none or nothing may
    // erase down to the bottom.
    int blank_tail_start(const Frame& next) const {
        const int rows = visible_rows(size_);
        const int end = rows * columns_;
        if (!erases_to_ends_ || s_.erase_below.empty() || end == 0) return end;
        const Cell& last = next.at(rows - 1, columns_ - 1);
        if (!erasable(last)) return end;
        int start = end;
        while (start > 0) {
            const Cell& cell = next.at((start - 1) / columns_, (start - 1) % columns_);
            if (!erasable(cell) || cell.attribute != last.attribute) break;
            --start;
        }
        return start;
    }

    // At a changed cell c of the screen's blank tail, one erase of everything below beats
    // drawing the changed cells that are left, unless they are fewer than its bytes.
    bool erases_the_rest(int r, int c, const Frame* baseline, const Frame& next) const {
        const int index = r * columns_ + c;
        const int end = visible_rows(size_) * columns_;
        if (index < blank_tail_start_ || index >= end) return false;
        if (baseline == nullptr) return true;
        std::size_t changed = 0;
        for (int k = index; k < end && changed < s_.erase_below.size(); ++k) {
            const int kr = k / columns_;
            const int kc = k % columns_;
            if (!looks_the_same(baseline->at(kr, kc), next.at(kr, kc))) ++changed;
        }
        return changed >= s_.erase_below.size();
    }

    // The cheapest erase of the blank run in one attribute that starts at the changed cell c:
    // the cells up to the last changed one, or the whole rest of the row where it reaches the
    // row's end; none when writing the blanks is no longer.
    template <typename Changed>
    Erase erasable_run(int r, int c, const Frame& next, const Changed& changed) const {
        const Cell& first = next.at(r, c);
        if (!s_.erases_in_background || !erasable(first)) return {};
        int row_end = c;
        while (row_end < columns_ && erasable(next.at(r, row_end)) &&
               next.at(r, row_end).attribute == first.attribute) {
            ++row_end;
        }
        int end = row_end;
        while (end > c && !changed(end - 1)) --end;
        const auto length = static_cast<std::size_t>(end - c);
        Erase best{c, nullptr};
        std::size_t best_cost = length;
        if (!s_.erase_run[1].empty()) {
            const std::size_t cost =
                s_.erase_run[length].size() + (end < columns_ ? s_.forward[length].size() : 0);
            if (cost < best_cost) {
                best = {end, &s_.erase_run[length]};
                best_cost = cost;
            }
        }
        if (erases_to_ends_ && row_end == columns_ && !s_.erase_to_row_end.empty() &&
            s_.erase_to_row_end.size() < best_cost) {
            best = {row_end, &s_.erase_to_row_end};
        }
        return best;
    }

    // Writes the cell with the cursor at (r, c).
    void write(const Cell& cell, int r, int c) {
        const bool last_column = c == size_.columns - 1;
        const bool scrolls = last_column && r == size_.rows - 1 && s_.last_column_wraps_at_once;
        if (scrolls && s_.wrap_off.empty()) return;  // the one cell this terminal cannot show
        set_pen(cell.attribute);
        if (scrolls) out += s_.wrap_off;
        out += s_.glyphs[cell.character];
        if (scrolls) out += s_.wrap_on;
        // After the last column terminals differ: the cursor waits there, or is on the next row.
        if (last_column) {
            row = -1;
            column = -1;
        } else {
            row = r;
            column = c + 1;
        }
    }

    const TerminalSequences& s_;
    TerminalSize size_;
    int columns_;
    bool erases_to_ends_;
    int blank_tail_start_;
};

}  // namespace

std::string Renderer::update(const Frame* shown, const Frame& next, TerminalSize size) const {
    Drawing drawing(sequences_, size, next);
    Frame cleared;
    const Frame* baseline = shown;
    bool cursor_was_shown = false;
    if (shown == nullptr) {
        drawing.out += sequences_.hide_cursor;
        // On a larger terminal the clear also paints the cells beyond the frame: black, as the
        // PC's screen around its text, never another colour of the frame's.
        const bool larger = size.rows > Frame::height || size.columns > Frame::width;
        if (sequences_.erases_in_background) {
            std::uint8_t attribute = commonest_blank_attribute(next, size);
            if (larger) attribute &= 0x0F;
            drawing.set_pen(attribute);
            cleared.cells.fill(Cell{0x20, attribute});
            baseline = &cleared;
        } else {
            drawing.out += sequences_.attributes_off;
            baseline = nullptr;
        }
        drawing.out += sequences_.clear_and_home;
        drawing.row = 0;
        drawing.column = 0;
        // Elsewhere the clear left those cells in the terminal's own colours: blanks paint them.
        if (larger && !sequences_.erases_in_background) drawing.paint_around_frame();
    } else {
        drawing.pen = resting_pen;
    }
    if (shown != nullptr && shows_cursor(*shown, size)) {
        cursor_was_shown = true;
        drawing.row = shown->cursor_row;
        drawing.column = shown->cursor_column;
    }

    for (int row = 0; row < visible_rows(size) && !drawing.rest_erased; ++row)
        drawing.draw_row(row, baseline, next);
    drawing.set_pen(resting_pen);

    const auto style = [&](CursorShape shape) -> const std::string& {
        return sequences_
            .cursor_style[shape == CursorShape::underline ? blinking_underline : blinking_block];
    };
    if (shows_cursor(next, size)) {
        drawing.reach(next.cursor_row, next.cursor_column, next);
        // Showing the cursor may also set its blinking, so the shape comes after it.
        if (!cursor_was_shown) {
            drawing.out += sequences_.show_cursor;
            drawing.out += style(next.cursor_shape);
        } else if (shown->cursor_shape != next.cursor_shape) {
            drawing.out += style(next.cursor_shape);
        }
    } else if (cursor_was_shown) {
        drawing.out += sequences_.hide_cursor;
    }
    return std::move(drawing.out);
}

std::string Renderer::leave(const Frame& shown, TerminalSize size) const {
    std::string out = sequences_.attributes_off;
    out += sequences_.cursor_style_default;
    out += sequences_.show_cursor;
    if (size.rows <= 0) return out;
    const int rows = visible_rows(size);
    int below = 0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < visible_columns(size); ++column) {
            const Cell& cell = shown.at(row, column);
            if (!is_blank(cell.character) || (cell.attribute & 0x70) != 0) below = row + 1;
        }
    }
    if (shown.cursor_row < rows) below = std::max(below, shown.cursor_row);
    if (below < size.rows) {
        out += sequences_.move_to(below, 0);
    } else {
        // Below the last row: a line feed there scrolls one line up, in the plain attributes.
        out += sequences_.move_to(size.rows - 1, 0);
        out += '\n';
    }
    return out;
}

}  // namespace torvelin::platform
