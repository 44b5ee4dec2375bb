/*
 * Draws a card as SVG text: title and caption, the grid of bits, the lines on what fails and, if
 * asked for, a legend. card_picture builds the elements from the cells that card_cells works out,
 * going down the page with a running y that ends as the picture's height. The two functions that
 * return whole documents wrap such elements with the style, the patterns and a white ground, while
 * other pages can place the elements themselves. Looks are tied to elements by class names and
 * pattern ids, so the drawing code, picture_style and picture_patterns have to change together.
 */
#include "app/decode_program/picture/card_picture.hpp"

#include <algorithm>
#include <array>

#include "app/decode_program/picture/card_cells.hpp"
#include "app/decode_program/picture/markup_text.hpp"
#include "app/decode_program/picture/picture_wording.hpp"
#include "decode/compare_reads.hpp"
#include "encoding/visible_text.hpp"

namespace torvelin::app::decode_program {

namespace {

// The grid: cells of 24 pixels, a gap of 8 between groups of four and of 6 between lines, the
// first bit of each line in a column on the left.
constexpr int cell_size = 24;
// From the first cell of a group to the first of the next: 4 * 24 + 8 = 104 pixels.
constexpr int group_pitch = 4 * cell_size + 8;
constexpr int line_pitch = cell_size + 6;
constexpr int grid_left = 72;
constexpr int grid_top = 64;
constexpr int margin = 16;
// Seven full pitches, then the last group without the gap after it: 72 + 728 + 96 + 16 = 912. The
// collection page's style holds a width of 608, two thirds of this, which has to follow a change
// here.
constexpr int picture_width = grid_left + 7 * group_pitch + 4 * cell_size + margin;
// The lower edge of the eighth line, without the gap after it: 64 + 210 + 24 = 298.
constexpr int grid_bottom = grid_top + 7 * line_pitch + cell_size;
constexpr int finding_pitch = 20;
// Whole-number division: 880 / 3 gives 293.
constexpr int legend_column_width = (picture_width - 2 * margin) / 3;
constexpr int legend_pitch = 26;
constexpr int swatch_size = 18;

// Each name has its rule in picture_style; a kind added here without one would be filled with
// SVG's default black.
std::string_view kind_class(CellKind kind) {
    switch (kind) {
        case CellKind::raw:
            return "k-raw";
        case CellKind::telling_byte:
            return "k-telling";
        case CellKind::check_bits:
            return "k-check";
        case CellKind::fixed_bits:
            return "k-fixed";
        case CellKind::family:
            return "k-family";
        case CellKind::value_code:
            return "k-value";
        case CellKind::not_certain:
            return "k-uncertain";
        case CellKind::test_bit:
            return "k-test";
        case CellKind::unit_used:
            return "k-used";
        case CellKind::unit_left:
            return "k-left";
        case CellKind::past_face_value:
            return "k-past";
        case CellKind::used_up_mark:
            return "k-mark";
    }
    return {};
}

std::string number(int value) {
    return std::to_string(value);
}

// The class goes into the markup unescaped, so it has to be a fixed name and not text from a card
// or file.
std::string rect(int x, int y, int width, int height, const std::string& css_class) {
    std::string out = "<rect";
    if (!css_class.empty()) out += " class=\"" + css_class + "\"";
    return out + " x=\"" + number(x) + "\" y=\"" + number(y) + "\" width=\"" + number(width) +
           "\" height=\"" + number(height) + "\"/>";
}

// A black corner flag, the mark of a cell that a failing check concerns.
std::string flag(int x, int y, int size) {
    // The triangle covers half the cell's side in the upper right corner: in a 24-pixel cell at x
    // = 72 it starts at x = 84, goes 12 right and 12 down, and closes along the slant.
    const int side = size / 2;
    return "<path class=\"flag\" d=\"M" + number(x + size - side) + " " + number(y) + "h" +
           number(side) + "v" + number(side) + "z\"/>";
}

// A frame around a cell, the mark of a bit that the other read gives otherwise.
std::string frame(int x, int y, int size) {
    // The frame reaches 4 pixels past the cell on each side, over its neighbours within a group.
    // This is why draw_line adds the marks after all the cells of the line.
    return rect(x - 4, y - 4, size + 8, size + 8, "differs");
}

// The words are escaped here, so callers pass them plain; escaping them before would show the
// references themselves. The y is the baseline of the letters, not their top.
std::string text(int x, int y, std::string_view css_class, const std::string& words,
                 std::string_view anchor = {}) {
    std::string out = "<text class=\"" + std::string(css_class) + "\" x=\"" + number(x) +
                      "\" y=\"" + number(y) + "\"";
    if (!anchor.empty()) out += " text-anchor=\"" + std::string(anchor) + "\"";
    return out + ">" + markup_text(words) + "</text>";
}

// A line's cells, then its bits as one text, each digit a span placed over its cell (a text per
// cell would swell a page of many cards), then the marks over both.
void draw_line(std::string& out, const decode::CardRecord& record, const CardCells& cells,
               const std::vector<int>& differing, int line) {
    const int y = grid_top + line * line_pitch;
    // The label is the number of the line's first bit: 1, 33, 65 and so on to 225. It is anchored
    // at its end, so numbers of one to three digits line up against the grid.
    out += text(grid_left - 10, y + 17, "n", number(32 * line + 1), "end");
    std::string digits;
    std::string marks;
    for (int bit = 32 * line + 1; bit <= 32 * line + 32; ++bit) {
        const decode::DumpPlace place = decode::dump_place(bit);
        // Group and position both count from 1: group 2, position 3 gives 72 + 104 + 48 = 224.
        const int x =
            grid_left + (place.group - 1) * group_pitch + (place.position - 1) * cell_size;
        const Cell& cell = cells[static_cast<std::size_t>(bit - 1)];
        // The cell carries no width or height of its own; the rule for class c in picture_style
        // sets both to 24 pixels. A change of cell_size has to be made there too.
        out += "<rect class=\"c k " + std::string(kind_class(cell.kind)) +
               (cell.failed ? " failed" : "") + "\" data-bit=\"" + number(bit) + "\" x=\"" +
               number(x) + "\" y=\"" + number(y) + "\"/>";
        // White digits on the dark check bits tell them from the units used in grey print too.
        digits += std::string(cell.kind == CellKind::check_bits ? "<tspan class=\"w\" x=\""
                                                                : "<tspan x=\"") +
                  number(x + cell_size / 2) + "\">" +
                  (decode::card_bit(record.bits, bit) ? "1" : "0") + "</tspan>";
        if (cell.failed) marks += flag(x, y, cell_size);
        // The binary search needs the bits in ascending order; card_picture sorts its copy before
        // it draws the grid.
        if (std::binary_search(differing.begin(), differing.end(), bit))
            marks += frame(x, y, cell_size);
    }
    // SVG paints in document order: the cells are already in the output, the digits go over them
    // and the marks come last, so that no cell covers a flag or frame.
    out += "<text class=\"b\" y=\"" + number(y + 17) + "\">" + digits + "</text>" + marks;
}

void draw_grid(std::string& out, const decode::CardRecord& record,
               const std::vector<int>& differing) {
    // The cells are worked out once for the card and shared by its eight lines of 32 bits.
    const CardCells cells = card_cells(record);
    for (int line = 0; line < 8; ++line) draw_line(out, record, cells, differing, line);
}

struct LegendEntry {
    std::string swatch;
    std::string label;
};

// Lists only what the pictures concerned can show, so the legend's length varies. A
// first-generation card alone gives ten kinds, the raw bit and the failure mark: 12 entries.
std::vector<LegendEntry> legend_entries(const LegendContents& contents, language::Words words) {
    const auto swatch = [](CellKind kind) {
        return rect(0, 0, swatch_size, swatch_size, "k " + std::string(kind_class(kind)));
    };
    std::vector<CellKind> kinds;
    if (contents.first_generation) {
        kinds = {CellKind::check_bits,  CellKind::fixed_bits,  CellKind::family,
                 CellKind::value_code,  CellKind::not_certain, CellKind::test_bit,
                 CellKind::unit_used,   CellKind::unit_left,   CellKind::past_face_value,
                 CellKind::used_up_mark};
    }
    if (contents.other_kind) kinds.push_back(CellKind::telling_byte);
    // Raw cells can occur on a card of either sort, so this entry does not depend on the contents.
    kinds.push_back(CellKind::raw);
    std::vector<LegendEntry> entries;
    entries.reserve(kinds.size() + 2);
    for (const CellKind kind : kinds)
        entries.push_back({swatch(kind), cell_kind_label(kind, words)});
    if (contents.first_generation) {
        // The swatch is put together from the same class and flag as a failing cell, so the legend
        // follows a change in their look.
        entries.push_back(
            {rect(0, 0, swatch_size, swatch_size, "k k-raw failed") + flag(0, 0, swatch_size),
             failure_mark_label(words)});
    }
    if (contents.differences) {
        entries.push_back(
            {rect(0, 0, swatch_size, swatch_size, "k k-raw") + frame(0, 0, swatch_size),
             difference_mark_label(words)});
    }
    return entries;
}

// The legend's entries in three columns from the top, drawn from y.
int draw_legend(std::string& out, int y, const LegendContents& contents, language::Words words) {
    const std::vector<LegendEntry> entries = legend_entries(contents, words);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Entries fill a row before the next one starts: entry 4 goes to column 1 of row 1, at x =
        // 16 + 293 = 309 and 26 pixels below y.
        const int x = margin + static_cast<int>(i % 3) * legend_column_width;
        const int row_y = y + static_cast<int>(i / 3) * legend_pitch;
        out += "<g transform=\"translate(" + number(x) + "," + number(row_y) + ")\">" +
               entries[i].swatch + "</g>";
        out += text(x + swatch_size + 8, row_y + 14, "l", entries[i].label);
    }
    // Adding 2 before dividing rounds the rows up: 12 entries take 4 rows, 13 take 5. The result
    // is the y below the last row, from which the callers get the height.
    return y + static_cast<int>((entries.size() + 2) / 3) * legend_pitch;
}

// The body is markup already and goes in as it is, while the title is plain text and is escaped
// here. The white ground comes before the body because what is written first lies underneath.
std::string document(int width, int height, const std::string& title, const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"tv-card\" width=\"" +
           number(width) + "\" height=\"" + number(height) + "\" viewBox=\"0 0 " + number(width) +
           " " + number(height) + "\">\n<title>" + markup_text(title) + "</title>\n<style>" +
           picture_style() + "</style>\n" + picture_patterns() + "\n" +
           rect(0, 0, width, height, "paper") + "\n" + body + "\n</svg>\n";
}

// One list serves both pictures of a comparison, so the same cells are framed on each.
std::vector<int> differing_bits(const ComparedRead& first, const ComparedRead& second) {
    std::vector<int> bits;
    for (const decode::BitDifference& difference :
         decode::compare_reads(first.record.bits, second.record.bits))
        bits.push_back(difference.bit);
    return bits;
}

}  // namespace

Picture card_picture(const decode::CardRecord& record, const PictureParts& parts,
                     language::Words words) {
    std::string out;
    out += text(margin, 28, "t1", picture_title(record, words));
    out += text(margin, 48, "t2", parts.caption);
    // Sorted in a copy, so callers may pass the bits in any order.
    std::vector<int> differing = parts.differing_bits;
    std::sort(differing.begin(), differing.end());
    draw_grid(out, record, differing);
    int y = grid_bottom + 12;
    // What fails, each line after the mark of its cells; for another kind, the byte that tells.
    const bool failures = record.french_first_generation();
    // A record with no findings adds no line, and y stays at 310. Two findings without a legend
    // end at 350, which gives a height of 366 with the margin.
    for (const std::string& finding : picture_findings(record, words)) {
        out += rect(margin, y, 16, 16, failures ? "k k-raw failed" : "k k-telling") +
               (failures ? flag(margin, y, 16) : "");
        out += text(margin + 24, y + 13, "f", finding);
        y += finding_pitch;
    }
    if (parts.legend)
        y = draw_legend(out, y + 10,
                        {record.french_first_generation(), !record.french_first_generation(),
                         !parts.differing_bits.empty()},
                        words);
    return {out, picture_width, y + margin};
}

Picture picture_legend(const LegendContents& contents, language::Words words) {
    std::string out;
    // Drawn from y = 0, the returned y is the height itself.
    const int height = draw_legend(out, 0, contents, words);
    return {out, picture_width, height};
}

// Colours of the palette that readers with any common colour-vision deficiency tell apart, each
// kind also of its own lightness, and the kinds that colour and lightness alone would not keep
// apart in grey print given a pattern of their own; what is not certain is hatched and dashed.
std::string picture_style() {
    // Every rule starts with the class tv-card, so in an HTML page the rules touch only drawings
    // that carry it. The rule for failed cells has the same weight as those of the kinds and comes
    // after them, so its black outline wins over a kind's own stroke. The white outline of the
    // digits is painted beneath their fill and keeps them legible on patterns; the digits on check
    // bits turn this round, white with a dark outline.
    return ".tv-card text{font-family:sans-serif;fill:#000}"
           ".tv-card .paper{fill:#fff}"
           ".tv-card .t1{font-size:18px;font-weight:bold}"
           ".tv-card .t2,.tv-card .f,.tv-card .l,.tv-card .n{font-size:13px}"
           ".tv-card .b{font-family:monospace;font-size:15px;text-anchor:middle;"
           "paint-order:stroke;stroke:#fff;stroke-width:3px;stroke-linejoin:round}"
           ".tv-card .c{width:24px;height:24px}"
           ".tv-card .k{stroke:#444;stroke-width:1}"
           ".tv-card .k-raw{fill:#fff}"
           ".tv-card .k-telling{fill:#56B4E9;stroke:#000;stroke-width:2}"
           ".tv-card .k-check{fill:#0072B2}"
           ".tv-card .b .w{fill:#fff;stroke:#003A5C}"
           ".tv-card .k-fixed{fill:url(#tv-fixed);stroke-dasharray:3 2}"
           ".tv-card .k-family{fill:#E69F00}"
           ".tv-card .k-value{fill:url(#tv-value)}"
           ".tv-card .k-uncertain{fill:url(#tv-uncertain);stroke-dasharray:3 2}"
           ".tv-card .k-test{fill:url(#tv-test)}"
           ".tv-card .k-used{fill:#D55E00}"
           ".tv-card .k-left{fill:#FDEBE0;stroke:#D55E00;stroke-width:2}"
           ".tv-card .k-past{fill:url(#tv-past)}"
           ".tv-card .k-mark{fill:url(#tv-mark)}"
           ".tv-card .failed{stroke:#000;stroke-width:2}"
           ".tv-card .flag{fill:#000;stroke:#fff;stroke-width:1}"
           ".tv-card .differs{fill:none;stroke:#000;stroke-width:3}";
}

std::string picture_patterns() {
    // The tile is measured in the drawing's own units, so stripes are as wide in a legend swatch
    // as in a cell. The ids are those that the url() fills in picture_style refer to.
    const auto pattern = [](std::string_view id, std::string_view ground, std::string_view lines) {
        return "<pattern id=\"" + std::string(id) +
               "\" patternUnits=\"userSpaceOnUse\" width=\"6\" height=\"6\"><rect width=\"6\" "
               "height=\"6\" fill=\"" +
               std::string(ground) + "\"/>" + std::string(lines) + "</pattern>";
    };
    // The two short strokes at the corners carry the slant over the tile's edges; with the long
    // one alone the line would have a nick where tiles meet.
    constexpr std::string_view diagonal = "d=\"M-1 1L1-1M0 6L6 0M5 7L7 5\"";
    return "<defs>" +
           pattern("tv-fixed", "#CDE7F6",
                   "<path " + std::string(diagonal) + " stroke=\"#0072B2\" stroke-width=\"1\"/>") +
           pattern("tv-uncertain", "#FFFFFF",
                   "<path " + std::string(diagonal) + " stroke=\"#999999\" stroke-width=\"1\"/>") +
           pattern("tv-value", "#009E73",
                   "<path d=\"M1.5 0V6\" stroke=\"#7FD4BC\" stroke-width=\"1.5\"/>") +
           pattern("tv-test", "#F0E442", "<circle cx=\"3\" cy=\"3\" r=\"1.2\" fill=\"#6B6400\"/>") +
           pattern("tv-past", "#E4E4E4",
                   "<path d=\"M0 0L6 6M6 0L0 6\" stroke=\"#9A9A9A\" stroke-width=\"0.8\"/>") +
           pattern("tv-mark", "#CC79A7",
                   "<path d=\"M0 1.5H6\" stroke=\"#F3D9E8\" stroke-width=\"1.5\"/>") +
           "</defs>";
}

std::string card_picture_svg(const std::string& file, const decode::CardRecord& record,
                             language::Words words) {
    // Control characters have to be gone before the name reaches markup_text, which only replaces
    // markup characters.
    const std::string shown = encoding::made_visible(file);
    const Picture picture = card_picture(record, {shown, {}, true}, words);
    return document(picture.width, picture.height, shown + ": " + picture_title(record, words),
                    picture.elements);
}

std::string comparison_picture_svg(const ComparedRead& first, const ComparedRead& second,
                                   language::Words words) {
    const std::vector<int> differing = differing_bits(first, second);
    const std::string heading = comparison_heading(differing.size(), words);
    const Picture left = card_picture(
        first.record,
        {read_caption(true, encoding::made_visible(first.file), words), differing, false}, words);
    const Picture right = card_picture(
        second.record,
        {read_caption(false, encoding::made_visible(second.file), words), differing, false}, words);
    // The two reads may be of different kinds, so the shared legend takes in what either of them
    // shows. Both flags are true for one first-generation read beside another card.
    const bool first_generation =
        first.record.french_first_generation() || second.record.french_first_generation();
    const bool other_kind =
        !first.record.french_first_generation() || !second.record.french_first_generation();
    const Picture legend =
        picture_legend({first_generation, other_kind, !differing.empty()}, words);
    constexpr int heading_height = 36;
    // The two pictures can differ in height by their lines on what fails; the legend starts below
    // the taller one.
    const int legend_top = heading_height + std::max(left.height, right.height);
    // Each picture is drawn from (0, 0) and moved into place by its group: the second by the first
    // one's width, 912 pixels, and both down by 36 for the heading.
    const std::string body =
        text(margin, 26, "t1", heading) + "<g transform=\"translate(0," + number(heading_height) +
        ")\">" + left.elements + "</g><g transform=\"translate(" + number(left.width) + "," +
        number(heading_height) + ")\">" + right.elements + "</g><g transform=\"translate(0," +
        number(legend_top) + ")\">" + legend.elements + "</g>";
    return document(left.width + right.width, legend_top + legend.height + margin,
                    encoding::made_visible(first.file) + " / " +
                        encoding::made_visible(second.file) + ": " + heading,
                    body);
}

}  // namespace torvelin::app::decode_program
