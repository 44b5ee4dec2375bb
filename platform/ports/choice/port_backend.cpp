#include "platform/ports/choice/port_backend.hpp"

#include <charconv>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "card_image/card_image.hpp"
#include "language/words.hpp"
#include "platform/host/signals.hpp"
#include "platform/ports/choice/reader_backend.hpp"
#include "platform/ports/logged_ports.hpp"
#include "platform/ports/paced_ports.hpp"
#include "platform/ports/parallel/answer_checked_ports.hpp"
#include "platform/ports/parallel/devport_ports.hpp"
#include "platform/ports/parallel/parallel_bases.hpp"
#include "platform/ports/parallel/parport_auto.hpp"
#include "platform/ports/parallel/parport_device.hpp"
#include "platform/ports/parallel/ppdev_ports.hpp"
#include "platform/ports/port_failure.hpp"
#include "platform/ports/sim/sim_connector.hpp"
#include "platform/setup_error.hpp"

namespace torvelin::platform {

// Said on standard error, in the user's language.
using language::in_users_language::words;

namespace {

constexpr auto hardware_pace = std::chrono::microseconds(20);
constexpr long longest_pace_us = 1'000'000;

// An empty value counts as unset, as a shell line "TORVELIN_PORT= ..." means.
std::string_view lookup(const EnvironmentLookup& environment, const char* name) {
    const char* value = environment(name);
    return value ? std::string_view(value) : std::string_view();
}

struct Backend {
    std::unique_ptr<Ports> ports;
    bool hardware;
};

// What the choice needs beyond its own text.
struct BackendSettings {
    ClaimWait wait;
    std::optional<ParallelBases> devport_bases;  // with TORVELIN_DEVPORT_BASES, for devport
};

Backend make_backend(std::string_view choice, const BackendSettings& settings) {
    const ClaimWait& wait = settings.wait;
    constexpr std::string_view ppdev = "ppdev:";
    constexpr std::string_view sim = "sim:";
    if (choice.empty() || choice == "auto") {
        return {find_parallel_ports("/proc/sys/dev/parport", "/dev", wait), true};
    }
    if (choice == "devport") {
        return {std::make_unique<DevportPorts>("/dev/port", *settings.devport_bases), true};
    }
    if (choice.starts_with(ppdev)) {
        const std::string device(choice.substr(ppdev.size()));
        if (device.empty())
            throw SetupError(words("\"ppdev:\" names no device (ppdev:/dev/parport0)"));
        auto port = std::make_unique<ParportDevice>(device, wait);
        try {
            port->check_available();
        } catch (const PortFailure& failure) {
            throw SetupError(failure.what());
        }
        return {std::make_unique<PpdevPorts>(std::move(port)), true};
    }
    if (choice == sim) return {std::make_unique<SimConnector>(std::nullopt), false};
    if (choice.starts_with(sim)) {
        try {
            const auto card = card_image::read_card_image(std::string(choice.substr(sim.size())));
            return {std::make_unique<SimConnector>(card), false};
        } catch (const card_image::CardImageError& error) {
            throw SetupError(error.what());
        }
    }
    throw SetupError(language::fill(
        words("unknown value \"{1}\" (auto, ppdev:DEVICE, devport, gpio:CHIP, ftdi:[DEVICE], "
              "sim:FILE or sim:)"),
        {choice}));
}

std::chrono::microseconds parse_pace(std::string_view text) {
    long value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 ||
        value > longest_pace_us) {
        throw SetupError(
            language::fill(words("\"{1}\" is no whole number of microseconds from 0 to {2}"),
                           {text, std::to_string(longest_pace_us)}));
    }
    return std::chrono::microseconds(value);
}

}  // namespace

std::unique_ptr<Ports> make_ports(const EnvironmentLookup& environment,
                                  std::function<bool()> stop_waiting, RefreshDeadline* refresh) {
    const std::string_view pace_text = lookup(environment, "TORVELIN_PORT_PACE");
    const auto chosen_pace = naming_variable("TORVELIN_PORT_PACE", [&] {
        return pace_text.empty() ? std::optional<std::chrono::microseconds>()
                                 : std::optional(parse_pace(pace_text));
    });
    const std::string_view choice = lookup(environment, "TORVELIN_PORT");
    // A user who never set the variable learns which one to set.
    const char* const port_variable =
        choice.empty() ? words("TORVELIN_PORT (unset, so auto)") : "TORVELIN_PORT";
    if (refresh != nullptr) {
        // How long the port stays held elsewhere nobody knows: what waits is shown at once.
        stop_waiting = [refresh, stop = std::move(stop_waiting)] {
            refresh->keep(RefreshDeadline::Clock::time_point::max());
            return stop();
        };
    }
    BackendSettings settings{{std::chrono::seconds(2), std::move(stop_waiting)}, {}};
    if (choice == "devport") {
        settings.devport_bases = naming_variable("TORVELIN_DEVPORT_BASES", [&] {
            return ParallelBases(io_ranges("/proc/ioports"),
                                 named_bases(lookup(environment, "TORVELIN_DEVPORT_BASES")));
        });
    }
    Backend backend{make_reader_ports(choice, environment), true};
    if (!backend.ports) {
        backend = naming_variable(port_variable, [&] { return make_backend(choice, settings); });
    }

    std::unique_ptr<Ports> ports = std::move(backend.ports);
    const auto pace =
        chosen_pace.value_or(backend.hardware ? hardware_pace : std::chrono::microseconds(0));
    if (pace.count() > 0) ports = std::make_unique<PacedPorts>(std::move(ports), pace, refresh);

    const std::string_view log = lookup(environment, "TORVELIN_PORT_LOG");
    if (!log.empty()) {
        ports = naming_variable("TORVELIN_PORT_LOG", [&] {
            return std::make_unique<LoggedPorts>(std::move(ports), std::string(log));
        });
    }
    return std::make_unique<AnswerCheckedPorts>(std::move(ports));
}

}  // namespace torvelin::platform
