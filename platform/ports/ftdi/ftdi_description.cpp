#include "platform/ports/ftdi/ftdi_description.hpp"

#include <charconv>
#include <cstdio>
#include <optional>

#include "language/words.hpp"
#include "platform/setup_error.hpp"

namespace torvelin::platform {

// Said on standard error, in the user's language.
using language::in_users_language::words;

namespace {

[[noreturn]] void refuse_description(std::string_view description, const std::string& cause) {
    throw SetupError("\"" + std::string(description) + "\": " + cause +
                     words(" (i:VENDOR:PRODUCT[:INDEX], s:VENDOR:PRODUCT:SERIAL or d:BUS/DEVICE, "
                           "the ids in hexadecimal as lsusb prints them)"));
}

std::optional<unsigned> number_in(std::string_view text, int base, unsigned limit) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > limit)
        return std::nullopt;
    return value;
}

// A USB id as lsusb prints it ("0403"), or with the "0x" of C.
std::string usb_id(std::string_view description, std::string_view id, const char* what) {
    std::string_view digits = id;
    if (digits.starts_with("0x") || digits.starts_with("0X")) digits.remove_prefix(2);
    const auto value = digits.size() <= 4 ? number_in(digits, 16, 0xFFFF) : std::nullopt;
    if (!value)
        refuse_description(
            description, language::fill(words("{1} \"{2}\" is no hexadecimal USB id"), {what, id}));
    char text[8];
    std::snprintf(text, sizeof text, "0x%04x", *value);
    return text;
}

std::string decimal(std::string_view description, std::string_view number, const char* what) {
    const auto value = number_in(number, 10, 0xFFFF);
    if (!value)
        refuse_description(description,
                           language::fill(words("{1} \"{2}\" is no number"), {what, number}));
    return std::to_string(*value);
}

}  // namespace

std::string libftdi_description(std::string_view description) {
    if (description.size() < 2 || description[1] != ':')
        refuse_description(description, "no FTDI device description");
    const char kind = description[0];
    const std::string_view rest = description.substr(2);
    if (kind == 'd') {
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos)
            refuse_description(description, "no BUS/DEVICE after d:");
        return "d:" + decimal(description, rest.substr(0, slash), words("bus")) + "/" +
               decimal(description, rest.substr(slash + 1), words("device"));
    }
    if (kind != 'i' && kind != 's') refuse_description(description, "no FTDI device description");
    const std::size_t first = rest.find(':');
    if (first == std::string_view::npos) refuse_description(description, "no PRODUCT after VENDOR");
    const std::string_view vendor = rest.substr(0, first);
    const std::string_view after_vendor = rest.substr(first + 1);
    const std::size_t second = after_vendor.find(':');
    const std::string_view product = after_vendor.substr(0, second);
    std::string converted = std::string(1, kind) + ":" +
                            usb_id(description, vendor, words("vendor")) + ":" +
                            usb_id(description, product, words("product"));
    if (second == std::string_view::npos) {
        if (kind == 's') refuse_description(description, "no SERIAL after PRODUCT");
        return converted;
    }
    const std::string_view last = after_vendor.substr(second + 1);
    if (kind == 'i') return converted + ":" + decimal(description, last, words("index"));
    if (last.empty()) refuse_description(description, "an empty SERIAL");
    return converted + ":" + std::string(last);
}

}  // namespace torvelin::platform
