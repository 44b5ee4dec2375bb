/*
 * Builds the catalogue of several cards, one row of six cells per card, as an aligned table or as
 * comma-separated values. Both forms get their rows from row_of and differ in the heading, the
 * language and the marks for missing figures, which Blanks carries. The table needs all rows
 * before it can write the first, as its widths come from the longest cells; the CSV form needs no
 * widths and quotes cells instead.
 */
#include "app/decode_program/catalogue.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "app/decode_program/text_columns.hpp"
#include "app/decode_program/wording.hpp"

namespace torvelin::app::decode_program {

namespace {

constexpr std::size_t column_count = catalogue_column_count;
using Row = CatalogueRow;

// The order must match the indices that row_of fills and the order of csv_heading, since cells are
// tied to headings by position alone.
Row heading(language::Words words) {
    return {words("file"),       words("kind"),    words("face value"),
            words("units left"), words("used up"), words("checks")};
}
// The names of the columns that a spreadsheet or a script reads: the same in every language.
const Row csv_heading{"file", "kind", "face_value", "units_left", "used_up", "checks"};

// Figures that do not apply to a card of another kind, and figures not known on a French card.
struct Blanks {
    const char* not_applicable;
    const char* not_known;
};

// Missing contents are tested first: such a card also arrives with an empty value, which would
// otherwise be taken for a figure not known.
std::string figure(const decode::CardRecord& record, const std::optional<int>& value,
                   const Blanks& blanks) {
    if (!record.contents) return blanks.not_applicable;
    return value ? std::to_string(*value) : blanks.not_known;
}

Row row_of(const CatalogueEntry& entry, const Blanks& blanks, language::Words words) {
    const decode::CardRecord& record = entry.record;
    // The name is a cell of a table, whatever the table's form: its control characters would
    // rewrite or forge rows.
    Row row{};
    row[0] = words.shown(entry.file);
    row[1] = kind_label(record, words);
    row[5] = checks_summary(record, words);
    // The contents must be tested before they are read; without them an empty value is passed and
    // figure picks the mark.
    row[2] =
        figure(record, record.contents ? record.contents->face_value.units : std::nullopt, blanks);
    row[3] = figure(record, record.contents ? record.contents->units.left : std::nullopt, blanks);
    if (!record.contents) {
        row[4] = blanks.not_applicable;
    } else if (!record.contents->used_up) {
        row[4] = blanks.not_known;
    } else {
        row[4] = *record.contents->used_up ? words("yes") : words("no");
    }
    return row;
}

// Quotes a cell that holds a comma, a quote or a line end, or that begins or ends with a blank.
// Quotes inside are doubled, so a"b becomes "a""b". An empty cell stays empty, and the test for it
// guards front and back.
std::string csv_cell(const std::string& text) {
    const bool plain = text.find_first_of(",\"\r\n") == std::string::npos &&
                       (text.empty() || (text.front() != ' ' && text.back() != ' '));
    if (plain) return text;
    std::string cell = "\"";
    for (const char c : text) {
        if (c == '"') cell += '"';
        cell += c;
    }
    return cell + "\"";
}

}  // namespace

CatalogueRow catalogue_heading(language::Words words) {
    return heading(words);
}

CatalogueRow catalogue_row(const CatalogueEntry& entry, language::Words words) {
    return row_of(entry, {"-", "?"}, words);
}

std::string catalogue_table(const std::vector<CatalogueEntry>& entries, language::Words words) {
    std::vector<Row> rows{heading(words)};
    for (const CatalogueEntry& entry : entries) rows.push_back(row_of(entry, {"-", "?"}, words));
    // Widths start at 0 and take in the heading row too, so a heading longer than its figures
    // still fits.
    std::array<std::size_t, column_count> widths{};
    for (const Row& row : rows)
        for (std::size_t i = 0; i < column_count; ++i)
            widths[i] = std::max(widths[i], columns_taken(row[i]));
    std::string out;
    for (const Row& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < column_count; ++i) {
            line += row[i];
            // Pads to the column's width plus a gap of 2: a cell of 4 columns in a column of 10
            // gets 8 blanks. The subtraction cannot go below zero, as the width is the largest of
            // these cells. The last column gets no padding, so lines have no trailing blanks.
            if (i + 1 < column_count) line.append(widths[i] - columns_taken(row[i]) + 2, ' ');
        }
        out += line + "\n";
    }
    return out;
}

std::string catalogue_csv(const std::vector<CatalogueEntry>& entries) {
    std::vector<Row> rows{csv_heading};
    // Both marks are empty here, so an inapplicable figure and an unknown one look alike; the kind
    // column is what tells them apart.
    for (const CatalogueEntry& entry : entries)
        rows.push_back(row_of(entry, {"", ""}, language::Words::english()));
    std::string out;
    for (const Row& row : rows) {
        for (std::size_t i = 0; i < column_count; ++i) out += (i > 0 ? "," : "") + csv_cell(row[i]);
        out += "\n";
    }
    return out;
}

}  // namespace torvelin::app::decode_program
