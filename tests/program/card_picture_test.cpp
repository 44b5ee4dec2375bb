// The decoder's pictures and collection page as a person sees them: drawn by rsvg-convert and by
// a headless chromium, the colours of known cells read back from the PNG, beside what the SVG and
// HTML hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/card_images.hpp"
#include "tests/support/picture_rendering.hpp"
#include "tests/support/program_runs.hpp"

namespace torvelin {
namespace {

using testing_support::car_text;
using testing_support::card_from_hex;
using testing_support::CellCorner;
using testing_support::flipped;
using testing_support::fresh_card;
using testing_support::PngImage;
using testing_support::published_card;
using testing_support::read_file;
using testing_support::Rgb;
using testing_support::rgb_of;
using testing_support::run_decoder;
using testing_support::sample_file;
using testing_support::svg_cell_corner;
using testing_support::TemporaryDirectory;
using testing_support::well_formed_xml;
using testing_support::write_file;

// The colours a reader is told of in the legend.
const Rgb family_orange = rgb_of(0xE69F00);
const Rgb check_blue = rgb_of(0x0072B2);
const Rgb unit_used_vermillion = rgb_of(0xD55E00);
const Rgb unit_left_tint = rgb_of(0xFDEBE0);
const Rgb telling_sky_blue = rgb_of(0x56B4E9);
const Rgb black = rgb_of(0x000000);
const Rgb white = rgb_of(0xFFFFFF);

// Bit 20 lies among bits 9-32, whose zeros check word 1 counts. The flip makes a 1 into a 0, so
// the card holds 19 zeros against the 18 it stores, and no other bit differs from the published
// card.
const decode::CardBits word_1_broken = flipped(published_card, 20);
// The second byte, bits 9-16, is 83h here where the French cards have 03h; that byte alone is what
// the tests below expect to be named as telling the kind.
const decode::CardBits card_from_abroad =
    card_from_hex("CB839404 CF241018 CF811006 FFFFFFFF FFFFFFF0 00000000 00000000 000000FF");

// The search resumes one character after each match, so overlapping matches count as well: "aa"
// occurs twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Nothing from outside: no script, no file or font fetched, no reference but to the drawing's
// own patterns.
void expect_self_contained(const std::string& markup) {
    EXPECT_EQ(markup.find("<script"), std::string::npos);
    EXPECT_EQ(markup.find("href"), std::string::npos);
    EXPECT_EQ(markup.find("src="), std::string::npos);
    EXPECT_EQ(markup.find("@import"), std::string::npos);
    EXPECT_EQ(markup.find("@font-face"), std::string::npos);
    // Each "url(#" is also a "url(", so the two counts agree only if no url( points anywhere but
    // to an id within the markup.
    EXPECT_EQ(occurrences(markup, "url("), occurrences(markup, "url(#"));
}

// The SVG of one card, saved where the test can render it.
struct DrawnCard {
    std::string svg;
    std::filesystem::path file;
};
// Goes through the decoder program itself: the bits are written as a card file, the program draws
// that file, and its standard output is saved for the renderer. The name serves both files, so a
// second call with the same name in one directory replaces the first card's files.
DrawnCard drawn_card(const std::filesystem::path& directory, const std::string& name,
                     const decode::CardBits& bits) {
    write_file(directory / (name + ".CAR"), car_text(bits));
    const auto result = run_decoder(directory, {"--svg", name + ".CAR"});
    // Status 1 is accepted because cards with a failed check word are drawn through here too;
    // status 2 is the one the decoder gives when it refuses its arguments.
    EXPECT_LE(result.exit_status, 1) << result.errors;
    write_file(directory / (name + ".svg"), result.output);
    return {result.output, directory / (name + ".svg")};
}

TEST(CardPicture, SvgParsesWithEachBitInItsCellAndTheCardInItsTitle) {
    TemporaryDirectory directory;
    const auto result = run_decoder(directory.path(), {"--svg", sample_file("used-50-units.car")});
    ASSERT_EQ(result.exit_status, 0) << result.errors;
    const std::string& svg = result.output;
    write_file(directory.path() / "card.svg", svg);
    EXPECT_TRUE(well_formed_xml(directory.path() / "card.svg"));
    EXPECT_EQ(occurrences(svg, "data-bit=\""), 256u);
    // Each line's bits, in the order of its cells.
    std::string bits;
    for (std::size_t at = svg.find("<text class=\"b\""); at != std::string::npos;
         at = svg.find("<text class=\"b\"", at + 1)) {
        const std::size_t end = svg.find("</text>", at);
        // Only spans that start before this text's closing tag are taken; when none is left, find
        // gives npos, which is not below end, and the loop stops. The character right after a
        // span's opening tag is its digit.
        for (std::size_t span = svg.find("<tspan", at); span < end;
             span = svg.find("<tspan", span + 1))
            bits += svg[svg.find('>', span) + 1];
    }
    // The digits are gathered in document order, so two cells swapped or one digit drawn wrong
    // fails here even though the count of 256 holds.
    EXPECT_EQ(bits, testing_support::read_order(published_card));
    const std::string title = "French first generation, 50 units, 0 units left";
    EXPECT_NE(svg.find("<title>" + std::string(sample_file("used-50-units.car")) + ": " + title +
                       "</title>"),
              std::string::npos);
    EXPECT_NE(svg.find(">" + title + "</text>"), std::string::npos);
    expect_self_contained(svg);
    // The same card gives the same bytes.
    EXPECT_EQ(run_decoder(directory.path(), {"--svg", sample_file("used-50-units.car")}).output,
              svg);
}

TEST(CardPicture, RenderedCellsShowWhatTheyStandFor) {
    TemporaryDirectory directory;
    struct Case {
        const char* what;
        // A reference, so the table copies no card; the cards it names are constants that outlive
        // the test.
        const decode::CardBits& card;
        int bit;
        // Offsets from the cell's upper left corner, in a cell 24 pixels wide: 4, 4 reads the
        // ground beside the digit, and 21, 2 reads the upper right corner, where the state of the
        // check word is marked.
        int x, y;  // where in the cell the colour is read
        Rgb colour;
    } const cases[] = {
        {"the family byte", published_card, 9, 4, 4, family_orange},
        {"a check bit", published_card, 2, 4, 4, check_blue},
        {"a unit used", published_card, 107, 4, 4, unit_used_vermillion},
        {"a unit left", fresh_card, 107, 4, 4, unit_left_tint},
        {"a sound check word's corner", published_card, 2, 21, 2, check_blue},
        {"a failed check word's corner", word_1_broken, 2, 21, 2, black},
        {"a counted bit of the failed word", word_1_broken, 9, 21, 2, black},
        {"the byte that tells another kind", card_from_abroad, 9, 4, 4, telling_sky_blue},
        {"a raw bit of another kind", card_from_abroad, 107, 4, 4, white},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DrawnCard drawn = drawn_card(directory.path(), "C" + std::to_string(n++), c.card);
        const PngImage image = testing_support::svg_rendered(drawn.file);
        const CellCorner corner = svg_cell_corner(drawn.svg, c.bit);
        // The corner comes from the SVG's own coordinates and is used directly as a pixel
        // position, so the picture has to be rendered at one pixel per SVG unit.
        const Rgb seen = image.at(corner.x + c.x, corner.y + c.y);
        EXPECT_TRUE(seen.near(c.colour)) << to_string(seen) << " for " << to_string(c.colour);
    }
}

TEST(CardPicture, EachCellShowsItsOwnBit) {
    TemporaryDirectory directory;
    const DrawnCard drawn = drawn_card(directory.path(), "USED", published_card);
    const PngImage image = testing_support::svg_rendered(drawn.file);
    // The family byte, 03h, on a plain ground: the digit's dark strokes lie inside each cell, a 1
    // (bits 15, 16) a narrower figure than a 0 (bits 9, 10) in the cell's middle column.
    for (const int bit : {9, 10, 15, 16}) {
        const CellCorner corner = svg_cell_corner(drawn.svg, bit);
        int dark = 0;
        int dark_in_middle = 0;
        // Rows and columns 4 to 19 of the cell are scanned, which leaves out its edges and corner
        // marks, so that the dark pixels counted are the digit's.
        for (int y = corner.y + 4; y < corner.y + 20; ++y) {
            for (int x = corner.x + 4; x < corner.x + 20; ++x) {
                const Rgb seen = image.at(x, y);
                // The three channels are added up, 0 to 765. The orange ground E69F00 gives 230 +
                // 159 + 0 = 389, well above the limit, so only the dark strokes are counted.
                if (seen.red + seen.green + seen.blue >= 200) continue;
                ++dark;
                if (x == corner.x + 12) ++dark_in_middle;
            }
        }
        // Without this an empty cell would pass as a 0, since it has no dark pixels in its middle
        // column either.
        EXPECT_GT(dark, 10) << "bit " << bit;
        // A 0's middle column crosses its ring twice; a 1's is its stem.
        if (testing_support::read_order(published_card)[static_cast<std::size_t>(bit - 1)] == '1')
            EXPECT_GT(dark_in_middle, 6) << "bit " << bit;
        else
            EXPECT_LT(dark_in_middle, 6) << "bit " << bit;
    }
}

TEST(CardPicture, UncertainCellsAreHatchedNotFlat) {
    TemporaryDirectory directory;
    const DrawnCard drawn = drawn_card(directory.path(), "USED", published_card);
    const PngImage image = testing_support::svg_rendered(drawn.file);
    // Bit 17 (a serial number digit) and bit 1 (a fixed bit of a check byte): a cell's inside
    // holds both the ground and the lines across it; a certain field's is one colour.
    for (const int bit : {17, 1, 9}) {
        const CellCorner corner = svg_cell_corner(drawn.svg, bit);
        std::vector<int> lightness;
        // Six neighbouring pixels near the cell's top edge, above the digit: hatching must cross
        // this short run, while a flat ground repeats one colour along it.
        for (int i = 2; i < 8; ++i) {
            const Rgb seen = image.at(corner.x + i, corner.y + 2);
            lightness.push_back(seen.red + seen.green + seen.blue);
        }
        // The spread is taken on the sum of the channels, so it shows a change of lightness
        // whatever the ground's colour. The limits of 30 for flat and 90 for hatched lie apart, so
        // a slight unevenness in rendering does not make a flat cell count as hatched.
        const auto [low, high] = std::minmax_element(lightness.begin(), lightness.end());
        if (bit == 9)
            EXPECT_LT(*high - *low, 30) << "bit " << bit;
        else
            EXPECT_GT(*high - *low, 90) << "bit " << bit;
    }
    // The failures are said beside the cells they mark.
    const DrawnCard broken = drawn_card(directory.path(), "BROKEN", word_1_broken);
    EXPECT_NE(broken.svg.find("check word 1 wrong: bits 2-6 store 18, bits 9-32 hold 19 zeros"),
              std::string::npos);
    const DrawnCard abroad = drawn_card(directory.path(), "ABROAD", card_from_abroad);
    EXPECT_NE(abroad.svg.find("byte 2 is 83h"), std::string::npos);
}

TEST(CardPicture, SeveralCardsGoOneFileEachIntoTheOutputDirectory) {
    TemporaryDirectory directory;
    const std::filesystem::path box = directory.path() / "box";
    std::filesystem::create_directories(box / "more");
    write_file(box / "A-FRESH.CAR", car_text(fresh_card));
    write_file(box / "B-USED.CAR", car_text(published_card));
    // Has the same file name as a card one level up, so both would be drawn to A-FRESH.svg.
    write_file(box / "more" / "A-FRESH.CAR", car_text(fresh_card));

    // Several pictures cannot share standard output, so the run must be refused before anything is
    // written there, and the message must name the option that is needed.
    const auto refused = run_decoder(directory.path(), {"--svg", "box"});
    EXPECT_EQ(refused.exit_status, 2);
    EXPECT_EQ(refused.output, "");
    EXPECT_NE(refused.errors.find("--output"), std::string::npos) << refused.errors;

    const auto written = run_decoder(directory.path(), {"--svg", "--output", "pictures", "box"});
    // Status 0 also shows that the folder inside box is not drawn from: its A-FRESH.CAR would
    // claim a name already used, which gives status 2 below.
    EXPECT_EQ(written.exit_status, 0) << written.errors;
    EXPECT_EQ(written.output, "");
    for (const char* name : {"A-FRESH.svg", "B-USED.svg"})
        EXPECT_TRUE(well_formed_xml(directory.path() / "pictures" / name)) << name;
    // A picture must not depend on how it was asked for: the one written while going through the
    // directory equals, byte for byte, the one sent to standard output for the same card.
    EXPECT_EQ(read_file(directory.path() / "pictures" / "B-USED.svg"),
              run_decoder(directory.path(), {"--svg", "box/B-USED.CAR"}).output);

    // Two cards of one name: the second does not overwrite the first.
    const auto clash =
        run_decoder(directory.path(), {"--svg", "--output", "clash", "box/B-USED.CAR",
                                       "box/A-FRESH.CAR", "box/more/A-FRESH.CAR"});
    // The clash fails the run as a whole, but the pictures made before it stay in place.
    EXPECT_EQ(clash.exit_status, 2);
    EXPECT_NE(clash.errors.find("box/more/A-FRESH.CAR is not"), std::string::npos) << clash.errors;
    EXPECT_TRUE(std::filesystem::exists(directory.path() / "clash" / "A-FRESH.svg"));

    // A card image whose picture would take its own name is kept.
    write_file(box / "C-ODD.svg", car_text(fresh_card));
    // The picture's name is the card's with the extension replaced by .svg, so with box as the
    // output directory C-ODD.svg would be written over its own source. The file must still hold
    // the card's text afterwards.
    const auto itself =
        run_decoder(directory.path(), {"--svg", "--output", "box", "box/C-ODD.svg"});
    EXPECT_EQ(itself.exit_status, 2);
    EXPECT_EQ(read_file(box / "C-ODD.svg"), car_text(fresh_card));
}

TEST(CardPicture, ComparisonDrawsBothReadsWithTheDifferingBitsFramed) {
    TemporaryDirectory directory;
    write_file(directory.path() / "ONE.CAR", car_text(published_card));
    write_file(directory.path() / "TWO.CAR", car_text(word_1_broken));
    // The two cards differ in bit 20 alone, which fixes the counts below: 2 x 256 = 512 cells, and
    // one differing bit framed once on each read.
    const auto result = run_decoder(directory.path(), {"--compare", "--svg", "ONE.CAR", "TWO.CAR"});
    EXPECT_EQ(result.exit_status, 1) << result.errors;
    const std::string& svg = result.output;
    write_file(directory.path() / "reads.svg", svg);
    EXPECT_TRUE(well_formed_xml(directory.path() / "reads.svg"));
    EXPECT_EQ(occurrences(svg, "data-bit=\""), 512u);
    EXPECT_EQ(occurrences(svg, "class=\"differs\""), 3u);  // on both reads, and in the legend
    EXPECT_NE(svg.find("The reads differ in 1 bit of 256."), std::string::npos);
    EXPECT_NE(svg.find("first read: ONE.CAR"), std::string::npos);
    EXPECT_NE(svg.find("second read: TWO.CAR"), std::string::npos);

    // The first read is drawn below the heading: its frame around bit 20 is black, bit 21 has none.
    const PngImage image = testing_support::svg_rendered(directory.path() / "reads.svg");
    const std::size_t shift = svg.find("translate(0,");
    // The search text is 12 characters long, so the number starts right after its comma; stoi
    // stops at the first character that is not part of it.
    const int top = std::stoi(svg.substr(shift + 12));
    for (const int bit : {20, 21}) {
        const CellCorner corner = svg_cell_corner(svg, bit);
        // Cell corners are relative to the shifted group, so the group's offset is added to y. The
        // point lies four pixels above the cell's top edge, halfway along it, where the frame
        // runs.
        const Rgb seen = image.at(corner.x + 12, corner.y + top - 4);
        // One check serves both bits: black is required above bit 20 and forbidden above bit 21,
        // so a frame drawn around every cell fails as well.
        EXPECT_EQ(seen.near(black, 60), bit == 20) << "bit " << bit << ": " << to_string(seen);
    }
}

// The first cell of each picture's family byte on the page, found by its colour: the first top
// edge of an orange run two cells wide (a legend's swatch is one); the next picture is lower
// than the eight lines of this one.
std::vector<CellCorner> family_cells_on_page(const PngImage& page, int cell) {
    std::vector<CellCorner> found;
    // Rows and columns start at 1 because the pixels above and to the left are read, and they end
    // early enough for the probe one cell to the right.
    for (int y = 1; y + cell < page.height(); ++y) {
        // With cells of 16 pixels, a picture found at row 100 hides the rows up to 227, so the
        // rest of its own orange cells are not taken for another picture.
        if (!found.empty() && y < found.back().y + 8 * cell) continue;
        for (int x = 1; x + 2 * cell < page.width(); ++x) {
            // A corner is an orange pixel with none above it or to its left. The last probe, 18
            // pixels to the right for cells of 16, falls in the next cell: it is orange in a
            // family byte but not beside a swatch one cell wide.
            if (!page.at(x, y).near(family_orange, 4) || page.at(x, y - 1).near(family_orange, 4) ||
                page.at(x - 1, y).near(family_orange, 4) ||
                !page.at(x + cell + 2, y + 2).near(family_orange, 4))
                continue;
            found.push_back({x, y});
            // One find ends the row, so pictures are listed from top to bottom and two side by
            // side would count as one.
            break;
        }
    }
    return found;
}

TEST(CollectionPage, OnePageShowsTheSummaryAndEachCardInTheTablesOrder) {
    TemporaryDirectory directory;
    const std::filesystem::path box = directory.path() / "box";
    std::filesystem::create_directory(box);
    write_file(box / "A-FRESH.CAR", car_text(fresh_card));
    write_file(box / "B-USED.CAR", car_text(published_card));
    write_file(box / "C-BROKEN.CAR", car_text(word_1_broken));
    write_file(box / "D-ABROAD.CAR", car_text(card_from_abroad));
    // The name holds a tag, an escape sequence, an ampersand and the byte FFh, which can never
    // occur in UTF-8, so it tests both the HTML escaping and the treatment of unprintable bytes.
    write_file(box / "E-<i>\x1B[31m&\xFF.CAR", car_text(published_card));
    write_file(box / "F-JUNK.CAR", "0101\n");
    const auto result = run_decoder(directory.path(), {"--html", "box"});
    // The unreadable file sets the status to 2 and is named among the errors, but the page is
    // still written with the five other cards.
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_NE(result.errors.find("F-JUNK.CAR"), std::string::npos);
    const std::string& page = result.output;
    expect_self_contained(page);
    EXPECT_NE(page.find("@media print"), std::string::npos);
    // The fresh card and the two copies of the published one are the 3 consistent cards. The
    // broken card still counts under 50 units, since its flipped bit does not change its kind,
    // which makes 3 there with the two copies.
    for (const std::string words :
         {"5 cards; 3 of 5 consistent", "1 file could not be read",
          "<td>French first generation, 120 units</td><td>1</td>",
          "<td>French first generation, 50 units</td><td>3</td>",
          "<td>other country (83h)</td><td>1</td>", "<td>check word 1 wrong</td>"}) {
        EXPECT_NE(page.find(words), std::string::npos) << words;
    }
    // The rows in the table's order; the name that holds markup and control bytes, shown safely.
    const auto row = [&page](const std::string& name) {
        return page.find("<td>" + name + "</td>");
    };
    EXPECT_LT(row("box/A-FRESH.CAR"), row("box/B-USED.CAR"));
    EXPECT_LT(row("box/C-BROKEN.CAR"), row("box/D-ABROAD.CAR"));
    EXPECT_LT(row("box/D-ABROAD.CAR"), row("box/E-&lt;i&gt;\\x1B[31m&amp;\\xFF.CAR"));
    // The control byte may appear only in its written form, a backslash followed by x1B, never as
    // itself.
    EXPECT_EQ(page.find('\x1B'), std::string::npos);
    EXPECT_EQ(page.find("<i>"), std::string::npos);

    write_file(directory.path() / "page.html", page);
    const PngImage image =
        testing_support::page_screenshot(directory.path() / "page.html", 1400, 1700);
    // The page draws a picture at two thirds of its size: cells of 16 pixels.
    const std::vector<CellCorner> pictures = family_cells_on_page(image, 16);
    // An assertion, because pictures 0 to 2 are indexed below. They are the fresh, used and broken
    // cards in the table's order; the foreign card comes after them and its telling byte is blue,
    // so it is not found by the orange search.
    ASSERT_GE(pictures.size(), 3u);
    const std::string fresh_svg = drawn_card(directory.path(), "FRESH", fresh_card).svg;
    // Reads a page pixel inside a given bit's cell. The distance from bit 9's cell is measured in
    // the SVG, scaled, and added to where that cell was found on the page; x and y are page pixels
    // and are not scaled. The fresh card's drawing gives the distances for all three pictures,
    // which relies on the cells being laid out alike on each card.
    const auto seen = [&](std::size_t picture, int bit, int x, int y) {
        const CellCorner family = svg_cell_corner(fresh_svg, 9);
        const CellCorner cell = svg_cell_corner(fresh_svg, bit);
        const auto scaled = [](int svg_pixels) {
            // A cell of 24 SVG pixels becomes 16 on the page. The whole distance is scaled and
            // rounded once, so rounding errors do not add up from cell to cell.
            return static_cast<int>(std::lround(svg_pixels * 2.0 / 3));
        };
        return image.at(pictures[picture].x + scaled(cell.x - family.x) + x,
                        pictures[picture].y + scaled(cell.y - family.y) + y);
    };
    EXPECT_TRUE(seen(0, 12, 3, 3).near(family_orange)) << to_string(seen(0, 12, 3, 3));
    EXPECT_TRUE(seen(0, 107, 3, 3).near(unit_left_tint)) << to_string(seen(0, 107, 3, 3));
    EXPECT_TRUE(seen(1, 107, 3, 3).near(unit_used_vermillion)) << to_string(seen(1, 107, 3, 3));
    EXPECT_TRUE(seen(1, 2, 12, 2).near(check_blue)) << to_string(seen(1, 2, 12, 2));
    // The same corner as on the used card, but black, because this card's word 1 fails.
    EXPECT_TRUE(seen(2, 2, 12, 2).near(black, 40)) << to_string(seen(2, 2, 12, 2));
}

TEST(CollectionPage, PrintsWithThePicturesColours) {
    TemporaryDirectory directory;
    write_file(directory.path() / "FRESH.CAR", car_text(fresh_card));
    // Both cards are needed for the colours sought below: the used one has no units left and
    // supplies the vermillion, the fresh one the tint of units left.
    write_file(directory.path() / "USED.CAR", car_text(published_card));
    const auto result = run_decoder(directory.path(), {"--html", "FRESH.CAR", "USED.CAR"});
    write_file(directory.path() / "page.html", result.output);
    // On paper the pictures keep their cells' colours: a print stylesheet that hid the pictures or
    // drew them without colour would lose them.
    const PngImage sheet = testing_support::page_printed(directory.path() / "page.html");
    for (const Rgb& colour : {family_orange, check_blue, unit_used_vermillion, unit_left_tint}) {
        int pixels = 0;
        // The whole sheet is counted instead of probing cells, so the test does not depend on
        // where or at what size the pictures are printed.
        for (int y = 0; y < sheet.height(); ++y)
            for (int x = 0; x < sheet.width(); ++x)
                pixels += sheet.at(x, y).near(colour, 4) ? 1 : 0;
        EXPECT_GT(pixels, 300) << to_string(colour);
    }
}

TEST(CollectionPage, PictureAndPageSpeakTheUsersLanguage) {
    TemporaryDirectory directory;
    // The card in USED.CAR has the failed check word, so that its message is among the words to be
    // translated.
    write_file(directory.path() / "USED.CAR", car_text(word_1_broken));
    write_file(directory.path() / "FRESH.CAR", car_text(fresh_card));
    // LOCPATH is where the C library looks for compiled locales, so the French one comes from the
    // test's own set and need not be installed on the machine.
    const testing_support::Environment french{{"LANG", "fr_FR.UTF-8"},
                                              {"LOCPATH", TORVELIN_TEST_LOCALES},
                                              {"TORVELIN_LOCALE_DIR", TORVELIN_BUILD_CATALOGUES}};
    // Runs the program directly so that the French environment can be passed in; only its standard
    // output is kept.
    const auto decode = [&](const testing_support::Arguments& arguments) {
        return testing_support::run_captured(directory.path(), french, "", TORVELIN_DECODE_BINARY,
                                             arguments, {}, {})
            .output;
    };
    const std::string picture = decode({"--svg", "USED.CAR"});
    const std::string page = decode({"--html", "USED.CAR", "FRESH.CAR"});
    const std::string comparison = decode({"--compare", "--svg", "USED.CAR", "FRESH.CAR"});
    const struct {
        // Refers to the strings above, which stay alive for as long as the table.
        const std::string& output;
        const char* words;
    } said_in_french[] = {{picture, "unité consommée"},
                          {picture, "mot de contrôle 1 faux"},
                          {page, "<html lang=\"fr\">"},
                          {page, "Collection de cartes"},
                          {page, "2 cartes ; 1 sur 2 cohérentes"},
                          {comparison, "première lecture : USED.CAR"}};
    for (const auto& said : said_in_french)
        EXPECT_NE(said.output.find(said.words), std::string::npos) << said.words;
    // Finding the French words does not rule out a message left untranslated, so English phrases
    // are also searched for in all three outputs.
    for (const std::string english : {"unit used", "check word 1 wrong", "units left", "consistent",
                                      "Card collection", "first read", "differs from"}) {
        EXPECT_EQ(picture.find(english), std::string::npos) << english;
        EXPECT_EQ(page.find(english), std::string::npos) << english;
        EXPECT_EQ(comparison.find(english), std::string::npos) << english;
    }
}

}  // namespace
}  // namespace torvelin
