#include "platform/ports/choice/reader_backend.hpp"

#include <string>

#ifndef TORVELIN_WITHOUT_FTDI
#include "platform/ports/ftdi/ftdi_reader.hpp"
#endif
#include "language/words.hpp"
#include "platform/ports/gpio/gpio_reader.hpp"
#include "platform/ports/reader_ports.hpp"
#include "platform/ports/reader_wiring.hpp"
#include "platform/setup_error.hpp"

namespace torvelin::platform {

// Said on standard error, in the user's language.
using language::in_users_language::words;

namespace {

constexpr std::string_view gpio_prefix = "gpio:";
constexpr std::string_view ftdi_prefix = "ftdi:";

ReaderWiring wiring_from(const EnvironmentLookup& environment, const char* variable,
                         const ReaderWiring& defaults, unsigned line_limit) {
    const char* text = environment(variable);
    return naming_variable(variable, [&] {
        return parse_reader_wiring(text ? std::string_view(text) : std::string_view(), defaults,
                                   line_limit);
    });
}

}  // namespace

std::unique_ptr<Ports> make_reader_ports(std::string_view choice,
                                         const EnvironmentLookup& environment) {
    if (choice.starts_with(gpio_prefix)) {
        // The wiring first: a mistyped setting is told even when no chip is at hand.
        const ReaderWiring wiring =
            wiring_from(environment, "TORVELIN_GPIO_LINES", default_gpio_wiring(), gpio_line_limit);
        return naming_variable("TORVELIN_PORT", [&] {
            return std::make_unique<ReaderPorts>(
                std::make_unique<GpioReader>(choice.substr(gpio_prefix.size()), wiring));
        });
    }
    if (choice.starts_with(ftdi_prefix)) {
#ifdef TORVELIN_WITHOUT_FTDI
        throw SetupError(
            words("TORVELIN_PORT: this build has no reader on an FTDI adapter (it was built "
                  "without libftdi1)"));
#else
        const ReaderWiring wiring =
            wiring_from(environment, "TORVELIN_FTDI_PINS", default_ftdi_wiring(), ftdi_pin_limit);
        return naming_variable("TORVELIN_PORT", [&] {
            return std::make_unique<ReaderPorts>(
                std::make_unique<FtdiReader>(choice.substr(ftdi_prefix.size()), wiring));
        });
#endif
    }
    return nullptr;
}

}  // namespace torvelin::platform
