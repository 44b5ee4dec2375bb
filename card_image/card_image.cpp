#include "card_image/card_image.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <system_error>

#include "encoding/hex_digits.hpp"
#include "language/words.hpp"

namespace torvelin::card_image {

// Said on standard error, in the user's language.
using language::in_users_language::words;

namespace {

using language::fill;

// Faults are said to people, on standard error, in the user's language.

constexpr std::size_t card_bit_count = 256;
constexpr std::size_t hex_digit_count = card_bit_count / 4;
// Far above any image with generous spacing; it keeps a device or a stray large file from being
// read without end.
constexpr std::size_t largest_image_file = std::size_t{64} * 1024;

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
    if (byte >= 0x21 && byte <= 0x7E) return fill(words("character '{1}'"), {std::string(1, c)});
    return fill(words("byte 0x{1}"), {encoding::hex_text(byte, 2)});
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
            throw CardImageFault(fill(words("{1} at line {2}, column {3} is no digit"),
                                      {describe(c), std::to_string(line), std::to_string(column)}));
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
    throw CardImageFault(fill(binary_only ? words("{1} binary digits; a card image holds 256 "
                                                  "binary digits or 64 hexadecimal digits")
                                          : words("{1} hexadecimal digits; a card image holds "
                                                  "256 binary digits or 64 hexadecimal digits"),
                              {std::to_string(digits.size())}));
}

// The file may be a pipe (`<(...)` gives one, with its writer) or a FIFO that nobody writes to:
// the open never waits, and the file must give bytes (or its end) within this time of the open
// or of the last bytes, so such a FIFO is refused instead of holding the program. So is a read
// that a faulty file system interrupts at every try.
constexpr auto longest_read_wait = std::chrono::seconds(1);

CardBits read_card_image(const std::filesystem::path& file) {
    const auto fault = [&file](const std::string& what) {
        return CardImageError(fill(words("card image {1}: {2}"), {file.string(), what}));
    };
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw fault(words.system_error(errno));
    std::string text;
    char buffer[4096];
    auto deadline = std::chrono::steady_clock::now() + longest_read_wait;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{fd, POLLIN, 0};
        const int ready =
            left.count() <= 0 ? 0 : ::poll(&readable, 1, static_cast<int>(left.count()));
        if (ready == 0) {
            ::close(fd);
            throw fault(words("nothing to read within a second (a pipe that nobody writes to)"));
        }
        const ssize_t got = ready < 0 ? -1 : ::read(fd, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            throw fault(words.system_error(error));
        }
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
        deadline = std::chrono::steady_clock::now() + longest_read_wait;
        if (text.size() > largest_image_file) {
            ::close(fd);
            throw fault(fill(words("more than {1} bytes; a card image holds 256 binary digits or "
                                   "64 hexadecimal digits"),
                             {std::to_string(largest_image_file)}));
        }
    }
    ::close(fd);
    try {
        return parse_card_image(text);
    } catch (const CardImageFault& image_fault) {
        throw fault(image_fault.what());
    }
}

}  // namespace torvelin::card_image
