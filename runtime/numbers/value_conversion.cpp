#include "runtime/numbers/value_conversion.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "runtime/common/run_time_error.hpp"
#include "runtime/numbers/extended_real.hpp"
#include "runtime/numbers/power_table.hpp"

namespace torvelin::runtime {

namespace {

constexpr std::uint16_t overflow_error = error_message_id(Error::overflow);
constexpr std::uint16_t type_mismatch_error = error_message_id(Error::type_mismatch);

constexpr int end_of_line = -1;

// A decimal number keeps its first 18 significant digits as one integer, and its power of ten is
// held to the range the multipliers cover: beyond it every value has long overflowed or vanished.
constexpr int significant_digit_limit = 18;
constexpr int exponent_magnitude_limit = 32767;
constexpr int lowest_scale = -346;
constexpr int highest_scale = 314;

// The bytes that end every item before its separator; a decimal number also steps over a
// carriage return inside it.
bool is_item_blank(int byte) {
    return byte == ' ' || byte == '\t' || byte == '\n';
}
bool is_number_blank(int byte) {
    return is_item_blank(byte) || byte == '\r';
}

bool is_decimal_digit(int byte) {
    return byte >= '0' && byte <= '9';
}

class LineCursor {
public:
    explicit LineCursor(std::string_view line) : line_(line) {}

    int next() const {
        return position_ < line_.size() ? static_cast<unsigned char>(line_[position_])
                                        : end_of_line;
    }
    void advance() { ++position_; }
    bool take(int byte) {
        if (next() != byte) return false;
        advance();
        return true;
    }
    void skip_item_blanks() {
        while (is_item_blank(next())) advance();
    }
    void skip_number_blanks() {
        while (is_number_blank(next())) advance();
    }
    std::size_t position() const { return position_; }
    void move_to(std::size_t position) { position_ = position; }
    std::string_view line() const { return line_; }

private:
    std::string_view line_;
    std::size_t position_ = 0;
};

// A number as read, before its type suffix and the rounding to single precision.
struct ReadNumber {
    double value = 0.0;
    bool fits_integer = false;       // what a "%" suffix asks
    bool fits_long_integer = false;  // what a "&" suffix asks
};

struct NumberOrError {
    ReadNumber number;
    std::uint16_t error = 0;
};

int digit_value(int byte, unsigned base) {
    int value = -1;
    if (is_decimal_digit(byte)) {
        value = byte - '0';
    } else if (base == 16 && byte >= 'A' && byte <= 'F') {
        value = byte - 'A' + 10;
    } else if (base == 16 && byte >= 'a' && byte <= 'f') {
        value = byte - 'a' + 10;
    }
    return value < static_cast<int>(base) ? value : -1;
}

bool within_integer(double value) {
    return value >= -32768.0 && value <= 32767.0;
}
bool within_long_integer(double value) {
    return value >= -2147483648.0 && value <= 2147483647.0;
}

// Hexadecimal and octal: digits straight after the prefix, no blanks, into a 32-bit pattern that
// wraps when more digits are typed than it holds.
ReadNumber read_based_number(LineCursor& cursor, unsigned base) {
    const bool negative = cursor.take('-');
    if (!negative) cursor.take('+');
    std::uint32_t digits = 0;
    bool any_digit = false;
    for (int digit = digit_value(cursor.next(), base); digit >= 0;
         digit = digit_value(cursor.next(), base)) {
        digits = digits * base + static_cast<std::uint32_t>(digit);
        any_digit = true;
        cursor.advance();
    }
    const std::uint32_t pattern = negative ? 0u - digits : digits;
    // A pattern that fits 16 bits is a 16-bit integer unless a "&" suffix asks for 32 bits.
    const bool reads_16_bits = pattern <= 0xFFFF && cursor.next() != '&';
    ReadNumber number;
    number.value = reads_16_bits ? static_cast<double>(static_cast<std::int16_t>(pattern))
                                 : static_cast<double>(static_cast<std::int32_t>(pattern));
    number.fits_integer = any_digit && within_integer(number.value);
    number.fits_long_integer =
        any_digit && (digits <= 0x7FFFFFFF || (negative && digits == 0x80000000));
    return number;
}

// The digits of a decimal number as the scaling needs them.
struct DecimalDigits {
    std::uint64_t leading = 0;  // the first significant digits, at most 18 of them
    int leading_count = 0;
    int before_point = 0;       // significant digits written before the point
    int zeros_after_point = 0;  // zeros between the point and the first significant digit
    int exponent = 0;           // the written exponent, its magnitude held at the limit
    bool negative = false;
    bool any_digit = false;
    bool point = false;
    bool exponent_letter = false;
};

void read_exponent(LineCursor& cursor, DecimalDigits& digits) {
    cursor.skip_number_blanks();
    const bool negative = cursor.take('-');
    if (!negative) cursor.take('+');
    int magnitude = 0;
    for (cursor.skip_number_blanks(); is_decimal_digit(cursor.next());
         cursor.skip_number_blanks()) {
        magnitude = std::min(magnitude * 10 + (cursor.next() - '0'), exponent_magnitude_limit);
        cursor.advance();
    }
    digits.exponent = negative ? -magnitude : magnitude;
}

DecimalDigits read_decimal_digits(LineCursor& cursor) {
    DecimalDigits digits;
    cursor.skip_number_blanks();
    digits.negative = cursor.take('-');
    if (!digits.negative) cursor.take('+');
    for (cursor.skip_number_blanks();; cursor.skip_number_blanks()) {
        const int byte = cursor.next();
        if (is_decimal_digit(byte)) {
            digits.any_digit = true;
            const bool significant = byte != '0' || digits.leading_count > 0;
            if (significant) {
                if (digits.leading_count < significant_digit_limit) {
                    digits.leading = digits.leading * 10 + static_cast<std::uint64_t>(byte - '0');
                    ++digits.leading_count;
                }
                if (!digits.point) ++digits.before_point;
            } else if (digits.point) {
                ++digits.zeros_after_point;
            }
            cursor.advance();
        } else if (byte == '.' && !digits.point) {
            digits.point = true;
            cursor.advance();
        } else if (byte == 'E' || byte == 'e' || byte == 'D' || byte == 'd') {
            digits.exponent_letter = true;
            cursor.advance();
            read_exponent(cursor, digits);
            return digits;
        } else {
            return digits;
        }
    }
}

// The kept digits times their power of ten, through the extended intermediate and double
// precision; nothing on overflow.
std::optional<double> decimal_value(const DecimalDigits& digits) {
    if (digits.leading_count == 0) return 0.0;
    std::uint64_t m = digits.leading;
    for (int count = digits.leading_count; count < significant_digit_limit; ++count) m *= 10;
    const int scale = std::clamp(
        digits.exponent + digits.before_point - digits.zeros_after_point - significant_digit_limit,
        lowest_scale, highest_scale);
    const std::optional<double> magnitude =
        round_to_double(times_power_of_ten(extended_from_integer(m), scale));
    if (!magnitude) return std::nullopt;
    return digits.negative ? -*magnitude : *magnitude;
}

NumberOrError read_decimal_number(LineCursor& cursor) {
    const DecimalDigits digits = read_decimal_digits(cursor);
    const std::optional<double> value = decimal_value(digits);
    if (!value) return {{}, overflow_error};
    ReadNumber number;
    number.value = *value;
    const bool integer_form = digits.any_digit && !digits.point && !digits.exponent_letter;
    number.fits_integer = integer_form && within_integer(number.value);
    number.fits_long_integer = integer_form && within_long_integer(number.value);
    return {number, 0};
}

NumberOrError read_number_before_suffix(LineCursor& cursor) {
    if (!cursor.take('&')) return read_decimal_number(cursor);
    if (cursor.take('H') || cursor.take('h')) return {read_based_number(cursor, 16), 0};
    if (!cursor.take('O')) cursor.take('o');
    return {read_based_number(cursor, 8), 0};
}

// The nearest single, halfway cases to even, down to the subnormals and zero (the language's
// conversion in the round-to-nearest mode the program runs in); nothing when the rounded
// magnitude would pass the largest single. A magnitude from halfway between the largest single
// and 2^128 up rounds out of range, and the conversion of such a value is not defined.
std::optional<float> round_to_single(double value) {
    constexpr double first_out_of_range = 0x1.ffffffp127;
    if (std::fabs(value) >= first_out_of_range) return std::nullopt;
    return static_cast<float>(value);
}

// The value of one item, or the message id of the error its conversion raised.
struct ItemResult {
    Value value;
    std::uint16_t error = 0;
};

ItemResult error_item(std::uint16_t message_id) {
    return {Value{}, message_id};
}

ItemResult read_number_item(LineCursor& cursor) {
    cursor.skip_item_blanks();
    const NumberOrError read = read_number_before_suffix(cursor);
    if (read.error != 0) return error_item(read.error);
    if (cursor.take('%')) {
        if (!read.number.fits_integer) return error_item(type_mismatch_error);
    } else if (cursor.take('&')) {
        if (!read.number.fits_long_integer) return error_item(type_mismatch_error);
    } else if (!cursor.take('!')) {
        cursor.take('#');
    }
    const std::optional<float> single = round_to_single(read.number.value);
    if (!single) return error_item(overflow_error);
    return {Value{*single}, 0};
}

ItemResult read_text_item(LineCursor& cursor) {
    cursor.skip_item_blanks();
    const std::string_view line = cursor.line();
    const std::size_t start = cursor.position();
    if (cursor.take('"')) {
        const std::size_t closing = line.find('"', start + 1);
        const std::size_t end = closing == std::string_view::npos ? line.size() : closing;
        cursor.move_to(closing == std::string_view::npos ? line.size() : closing + 1);
        return {Value{Text(line.substr(start + 1, end - start - 1))}, 0};
    }
    const std::size_t comma = line.find(',', start);
    const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
    cursor.move_to(end);
    std::string_view item = line.substr(start, end - start);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    return {Value{Text(item)}, 0};
}

Conversion does_not_fit() {
    return {};
}

}  // namespace

Conversion convert_line(std::string_view line, std::span<const TargetType> targets) {
    LineCursor cursor(line);
    Conversion conversion;
    conversion.values.reserve(targets.size());
    for (std::size_t index = 0; index < targets.size(); ++index) {
        ItemResult item =
            targets[index] == TargetType::text ? read_text_item(cursor) : read_number_item(cursor);
        if (item.error != 0) {
            return {Conversion::Outcome::error, {}, item.error};
        }
        conversion.values.push_back(std::move(item.value));
        cursor.skip_item_blanks();
        const bool last = index + 1 == targets.size();
        if (!last && !cursor.take(',')) return does_not_fit();
    }
    // Also a request without targets: the line must hold nothing but blanks.
    cursor.skip_item_blanks();
    if (cursor.next() != end_of_line) return does_not_fit();
    conversion.outcome = Conversion::Outcome::fits;
    return conversion;
}

}  // namespace torvelin::runtime
