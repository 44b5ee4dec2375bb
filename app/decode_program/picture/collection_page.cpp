/*
 * Builds the HTML page of a collection as one string, from top to bottom: the head with all
 * styles, the shared fill patterns, the summary with its legend, then the table of cards. The
 * pictures come from card_picture as bare elements and are wrapped here as inline drawings, which
 * rely on the page for their style and patterns. Texts are escaped at the point where they enter
 * the markup, so what the wording and catalogue functions return has to be plain text.
 */
#include "app/decode_program/picture/collection_page.hpp"

#include <algorithm>
#include <utility>

#include "app/decode_program/picture/card_picture.hpp"
#include "app/decode_program/picture/markup_text.hpp"
#include "app/decode_program/picture/picture_wording.hpp"

namespace torvelin::app::decode_program {

namespace {

// On screen a picture is two thirds of its size, beside its row's columns, and the legend whole;
// on paper each row keeps to one sheet, and the headings' grounds print too, which browsers leave
// out by default.
constexpr std::string_view page_style =
    "body{font-family:sans-serif;margin:1.5em;color:#000;background:#fff}"
    "h1{font-size:1.6em;margin:0 0 .5em}"
    "table{border-collapse:collapse}"
    "th,td{border:1px solid #888;padding:.3em .6em;text-align:left;vertical-align:top}"
    "th{background:#eee}"
    ".counts td:last-child{text-align:right}"
    ".cards td.picture{padding:.2em}"
    ".cards td.picture svg{width:608px;height:auto;display:block}"
    ".legend{margin:1em 0}"
    "*{-webkit-print-color-adjust:exact;print-color-adjust:exact}"
    "@media print{body{margin:0;font-size:10pt}"
    ".cards tr{break-inside:avoid;page-break-inside:avoid}"
    ".cards thead{display:table-header-group}"
    ".cards td.picture svg{width:11cm}"
    ".legend svg{width:16cm;height:auto}"
    "th{background:#ddd}}";

// The viewBox keeps the picture's own coordinates while the page's style scales it: 912 units
// shown 608 pixels wide, with the height following. The class tv-card is what makes the rules of
// picture_style apply. No white ground is drawn, unlike in a standalone document, as the page has
// its own.
std::string inline_svg(const Picture& picture, const std::string& title) {
    return "<svg class=\"tv-card\" role=\"img\" width=\"" + std::to_string(picture.width) +
           "\" height=\"" + std::to_string(picture.height) + "\" viewBox=\"0 0 " +
           std::to_string(picture.width) + " " + std::to_string(picture.height) + "\"><title>" +
           markup_text(title) + "</title>" + picture.elements + "</svg>";
}

// Cards are grouped by the words shown for them, so records with the same wording share a line.
// Kinds A, B, A give A with 2, then B with 1.
void write_summary(std::string& out, const std::vector<CatalogueEntry>& entries,
                   std::size_t unreadable_files, language::Words words) {
    std::vector<std::pair<std::string, std::size_t>> kinds;  // in the order they first come
    std::size_t sound = 0;
    for (const CatalogueEntry& entry : entries) {
        if (entry.record.consistent()) ++sound;
        const std::string kind = kind_and_face_value(entry.record, words);
        // A plain search through the list keeps the order of first appearance, which a sorted or
        // hashed map would lose.
        const auto known = std::find_if(kinds.begin(), kinds.end(), [&kind](const auto& counted) {
            return counted.first == kind;
        });
        if (known == kinds.end())
            kinds.emplace_back(kind, 1);
        else
            ++known->second;
    }
    out += "<section class=\"summary\"><p>" +
           markup_text(collection_count_words(entries.size(), sound, words)) + ".</p>";
    if (unreadable_files > 0)
        out += "<p>" + markup_text(unreadable_count_words(unreadable_files, words)) + ".</p>";
    out += "<table class=\"counts\"><tr><th>" + markup_text(by_kind_heading(words)) + "</th><th>" +
           markup_text(count_heading(words)) + "</th></tr>";
    for (const auto& [kind, count] : kinds)
        out += "<tr><td>" + markup_text(kind) + "</td><td>" + std::to_string(count) + "</td></tr>";
    out += "</table>";
    // Asks whether a card of the given sort is present, so the legend leaves out kinds of cells
    // that no picture on the page can show. With no cards at all only the raw bit is explained.
    // Nothing is compared here, hence no difference mark.
    const auto any = [&entries](bool first_generation) {
        return std::any_of(entries.begin(), entries.end(), [=](const CatalogueEntry& entry) {
            return entry.record.french_first_generation() == first_generation;
        });
    };
    out += "<div class=\"legend\">" +
           inline_svg(picture_legend({any(true), any(false), false}, words), "") +
           "</div></section>";
}

void write_rows(std::string& out, const std::vector<CatalogueEntry>& entries,
                language::Words words) {
    out += "<table class=\"cards\"><thead><tr><th>" + markup_text(picture_heading(words)) + "</th>";
    // These headings have to match the cells of catalogue_row in number and order, as both are
    // written out in sequence after the picture's column.
    for (const std::string& column : catalogue_heading(words))
        out += "<th>" + markup_text(column) + "</th>";
    out += "</tr></thead><tbody>";
    for (const CatalogueEntry& entry : entries) {
        const CatalogueRow row = catalogue_row(entry, words);  // the file's name made visible
        // The first column is the file's name, already made visible; it serves as the caption and
        // the drawing's title too, so it has to stay first in the row.
        const std::string& shown = row[0];
        // No legend per picture, since the summary draws one for the whole page.
        const Picture picture = card_picture(entry.record, {shown, {}, false}, words);
        out += "<tr><td class=\"picture\">" +
               inline_svg(picture, shown + ": " + picture_title(entry.record, words)) + "</td>";
        for (const std::string& cell : row) out += "<td>" + markup_text(cell) + "</td>";
        out += "</tr>\n";
    }
    out += "</tbody></table>";
}

}  // namespace

std::string collection_page_html(const std::vector<CatalogueEntry>& entries,
                                 std::size_t unreadable_files, language::Words words) {
    // The page's language, for the browser's hyphenation and a reader's voice: a catalogue says
    // its own.
    std::string out = "<!DOCTYPE html>\n<html lang=\"" + markup_text(words("en")) +
                      "\"><head><meta charset=\"utf-8\"><title>" + markup_text(page_title(words)) +
                      "</title><style>" + std::string(page_style) + picture_style() +
                      "</style></head>\n<body>";
    // The patterns once for every picture of the page, in a drawing of no size: one that is not
    // displayed at all would leave them unpainted.
    out += "<svg width=\"0\" height=\"0\" style=\"position:absolute\" aria-hidden=\"true\">" +
           picture_patterns() + "</svg>";
    out += "<h1>" + markup_text(page_title(words)) + "</h1>\n";
    // The summary adds one section and the rows one table; both append to the same string, so the
    // order of the calls is the order on the page.
    write_summary(out, entries, unreadable_files, words);
    out += "\n";
    write_rows(out, entries, words);
    out += "\n</body></html>\n";
    return out;
}

}  // namespace torvelin::app::decode_program
