#pragma once

// The decoder's pictures and pages as a person sees them: an SVG drawn by rsvg-convert and a page
// shown or printed by a headless chromium, each to a PNG whose pixels the test reads; and where a
// cell lies in the drawing, read from the SVG itself.

#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "tests/support/png_image.hpp"
#include "tests/support/program_runs.hpp"

namespace torvelin::testing_support {

inline PngImage svg_rendered(const std::filesystem::path& svg) {
    const std::filesystem::path png = svg.string() + ".png";
    const RedirectedResult result = run_captured(svg.parent_path(), {}, "", "/usr/bin/rsvg-convert",
                                                 {svg.string(), "-o", png.string()}, {}, {});
    if (result.exit_status != 0) throw std::runtime_error("rsvg-convert: " + result.errors);
    return PngImage(png);
}

// The page as chromium shows it in a window of that size, at one pixel per CSS pixel. Chromium
// runs as root only without its sandbox.
inline PngImage page_screenshot(const std::filesystem::path& html, int width, int height) {
    const std::filesystem::path directory = html.parent_path();
    const std::filesystem::path png = html.string() + ".png";
    Arguments arguments{"--headless",
                        "--disable-gpu",
                        "--hide-scrollbars",
                        "--force-device-scale-factor=1",
                        "--user-data-dir=" + (directory / "chromium-profile").string(),
                        "--window-size=" + std::to_string(width) + "," + std::to_string(height),
                        "--screenshot=" + png.string(),
                        "file://" + html.string()};
    if (geteuid() == 0) arguments.insert(arguments.begin(), "--no-sandbox");
    const RedirectedResult result = run_captured(directory, {{"HOME", directory.string()}}, "",
                                                 "/usr/bin/chromium", arguments, {}, {});
    if (result.exit_status != 0 || !std::filesystem::exists(png))
        throw std::runtime_error("chromium: " + result.errors);
    return PngImage(png);
}

// The first sheet of the page as chromium prints it (to PDF, A4 or Letter as it chooses, without
// its header and footer), drawn by ghostscript at 96 pixels to the inch.
inline PngImage page_printed(const std::filesystem::path& html) {
    const std::filesystem::path directory = html.parent_path();
    const std::filesystem::path pdf = html.string() + ".pdf";
    const std::filesystem::path png = html.string() + ".print.png";
    Arguments arguments{"--headless",
                        "--disable-gpu",
                        "--no-pdf-header-footer",
                        "--user-data-dir=" + (directory / "chromium-profile").string(),
                        "--print-to-pdf=" + pdf.string(),
                        "file://" + html.string()};
    if (geteuid() == 0) arguments.insert(arguments.begin(), "--no-sandbox");
    const RedirectedResult printed = run_captured(directory, {{"HOME", directory.string()}}, "",
                                                  "/usr/bin/chromium", arguments, {}, {});
    if (printed.exit_status != 0 || !std::filesystem::exists(pdf))
        throw std::runtime_error("chromium: " + printed.errors);
    const RedirectedResult drawn = run_captured(
        directory, {}, "", "/usr/bin/gs",
        {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=png16m", "-r96", "-dFirstPage=1",
         "-dLastPage=1", "-sOutputFile=" + png.string(), pdf.string()},
        {}, {});
    if (drawn.exit_status != 0) throw std::runtime_error("gs: " + drawn.errors);
    return PngImage(png);
}

// Whether xmllint, a real XML parser, takes the file as well-formed.
inline bool well_formed_xml(const std::filesystem::path& file) {
    return run_captured(file.parent_path(), {}, "", "/usr/bin/xmllint", {"--noout", file.string()},
                        {}, {})
               .exit_status == 0;
}

// The top left corner of the cell that draws the bit, as the SVG places it.
struct CellCorner {
    int x;
    int y;
};
inline CellCorner svg_cell_corner(const std::string& svg, int bit) {
    const std::size_t cell = svg.find("data-bit=\"" + std::to_string(bit) + "\"");
    if (cell == std::string::npos)
        throw std::runtime_error("no cell for bit " + std::to_string(bit));
    const auto attribute = [&](const std::string& name) {
        const std::size_t at = svg.find(" " + name + "=\"", cell);
        return std::stoi(svg.substr(at + name.size() + 3));
    };
    return {attribute("x"), attribute("y")};
}

}  // namespace torvelin::testing_support
