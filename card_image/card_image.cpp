#include "card_image/card_image.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "encoding/hex_digits.hpp"

namespace torvelin::card_image {

namespace {

constexpr std::size_t card_bit_count = 256;
constexpr std::size_t hex_digit_count = card_bit_count / 4;
// Far above any image with generous spacing; it keeps a device or a stray large file from being
// read without end.
constexpr std::size_t largest_image_file = std::size_t{64} * 1024;

const char* const expected_digits = "a card image holds 256 binary digits or 64 hexadecimal digits";

bool ignored(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string describe(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x21 && byte <= 0x7E) return std::string("character '") + c + "'";
    return "byte 0x" + encoding::hex_text(byte, 2);
}

}  // namespace

CardBits parse_card_image(std::string_view text) {
    std::string digits;
    bool binary_only = true;
    std::size_t line = 1;
    std::size_t column = 0;
    for (const char c : text) {
        ++column;
        if (c == '\n') {
            ++line;
            column = 0;
        }
        if (ignored(c)) continue;
        if (hex_value(c) < 0) {
            throw CardImageFault(describe(c) + " at line " + std::to_string(line) + ", column " +
                                 std::to_string(column) + " is no digit");
        }
        binary_only = binary_only && (c == '0' || c == '1');
        digits += c;
    }

    CardBits bits;
    if (digits.size() == hex_digit_count) {
        for (std::size_t i = 0; i < hex_digit_count; ++i) {
            const int value = hex_value(digits[i]);
            for (int b = 0; b < 4; ++b) bits[4 * i + b] = (value >> (3 - b)) & 1;
        }
        return bits;
    }
    if (digits.size() == card_bit_count && binary_only) {
        for (std::size_t i = 0; i < card_bit_count; ++i) bits[i] = digits[i] == '1';
        return bits;
    }
    throw CardImageFault(std::to_string(digits.size()) +
                         (binary_only ? " binary digits; " : " hexadecimal digits; ") +
                         expected_digits);
}

CardBits read_card_image(const std::filesystem::path& file) {
    const std::string where = "card image " + file.string() + ": ";
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw CardImageError(where + std::system_category().message(errno));
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            throw CardImageError(where + std::system_category().message(error));
        }
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > largest_image_file) {
            ::close(fd);
            throw CardImageError(where + "more than " + std::to_string(largest_image_file) +
                                 " bytes; " + expected_digits);
        }
    }
    ::close(fd);
    try {
        return parse_card_image(text);
    } catch (const CardImageFault& fault) {
        throw CardImageError(where + fault.what());
    }
}

}  // namespace torvelin::card_image
