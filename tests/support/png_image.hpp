/*
 * Decodes a whole PNG into memory on construction and then answers for single pixels, with helpers
 * to build, compare and print colours. A file that cannot be read throws, so an existing PngImage
 * holds a complete picture.
 */
#pragma once

// A PNG file's pixels as 8-bit RGB, read with libpng, so that a test sees the colours that a
// renderer drew.

#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace torvelin::testing_support {

struct Rgb {
    int red;
    int green;
    int blue;

    // Within a few steps on each channel: renderers round colours their own way.
    bool near(const Rgb& other, int tolerance = 8) const {
        // The limit is inclusive and holds for each channel alone: with 8, a red of 100 matches
        // 108 but not 109.
        return std::abs(red - other.red) <= tolerance &&
               std::abs(green - other.green) <= tolerance &&
               std::abs(blue - other.blue) <= tolerance;
    }
};

// Takes 0xRRGGBB: 0x336699 becomes 51, 102, 153.
inline Rgb rgb_of(unsigned value) {
    return {static_cast<int>(value >> 16 & 0xFF), static_cast<int>(value >> 8 & 0xFF),
            static_cast<int>(value & 0xFF)};
}

inline std::string to_string(const Rgb& colour) {
    // Exactly room for "#RRGGBB" and the terminating zero, with channels from 0 to 255.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.red, colour.green, colour.blue);
    return text;
}

class PngImage {
public:
    explicit PngImage(const std::filesystem::path& file) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, file.c_str()))
            throw std::runtime_error(file.string() + ": " + image.message);
        // Set between the two libpng calls: it makes the second convert to three bytes a pixel,
        // and PNG_IMAGE_SIZE depends on it.
        image.format = PNG_FORMAT_RGB;
        pixels_.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, pixels_.data(), 0, nullptr))
            throw std::runtime_error(file.string() + ": " + image.message);
        width_ = static_cast<int>(image.width);
        height_ = static_cast<int>(image.height);
    }

    int width() const { return width_; }
    int height() const { return height_; }
    Rgb at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) throw std::out_of_range("no such pixel");
        // Rows lie top to bottom without padding, three bytes a pixel: in an image 10 wide, x 2
        // and y 1 start at byte 36.
        const std::size_t i = 3 * (static_cast<std::size_t>(y) * width_ + x);
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
    }

private:
    std::vector<std::uint8_t> pixels_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace torvelin::testing_support
