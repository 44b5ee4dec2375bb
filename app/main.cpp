// The program's entry: answers the command line, builds the host from the environment, starts the
// run time on it, runs the reading dialogue and returns the exit status. Every way out goes through
// the run time's termination and then through the destructors below, which give the terminal back.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "card/card_link.hpp"
#include "card/reading_dialogue.hpp"
#include "encoding/visible_text.hpp"
#include "language/words.hpp"
#include "platform/host/host_files.hpp"
#include "platform/host/host_standard_handles.hpp"
#include "platform/host/signals.hpp"
#include "platform/host/standard_descriptors.hpp"
#include "platform/interrupted_calls.hpp"
#include "platform/ports/choice/port_backend.hpp"
#include "platform/ports/parallel/printer_port.hpp"
#include "platform/setup_error.hpp"
#include "platform/terminal/display_with_standard_output.hpp"
#include "platform/terminal/memory_display.hpp"
#include "platform/terminal/terminal_charset.hpp"
#include "platform/terminal/terminal_display.hpp"
#include "platform/terminal/terminal_keyboard.hpp"
#include "runtime/input/keyboard_hook.hpp"
#include "runtime/input/redirected_key_source.hpp"
#include "runtime/input/terminal_key_source.hpp"
#include "runtime/lifecycle.hpp"
#include "runtime/runtime.hpp"
#include "runtime/runtime_parts.hpp"

namespace {

using namespace torvelin;

// The lines on standard error are in the user's language; the dialogue is French whatever it is.
using language::in_users_language::words;

const char* environment_variable(const char* name) {
    return std::getenv(name);
}

// A line on standard error. It may echo a setting's value or a file's name as the user gave them:
// shown visibly, in the terminal's character set, none of their bytes acts on the terminal.
void complain(const std::string& message) {
    const encoding::TerminalBytes bytes =
        encoding::terminal_bytes_of(platform::terminal_charset(environment_variable));
    std::fprintf(stderr, "torvelin: %s\n", encoding::made_visible(message, bytes).c_str());
}

const char* terminal_type() {
    const char* type = std::getenv("TERM");
    return type != nullptr && *type != '\0' ? type : "dumb";
}

// The printer driver waits for the port that the program holds for the reader: the printer echo
// to the printer on that port is refused (the error report of a device that is not there), and
// `why` gets the line that says so at the end.
void refuse_printer_of_reader_port(platform::HostFiles& files, const platform::Ports& ports,
                                   std::string& why) {
    // The printer is asked at every byte that the echo sends it, and the port a printer device
    // prints on does not change while the program runs: it is looked up once a name, so that a
    // byte costs a question to the ports, not a look at the device and the parallel-port bus.
    files.refuse_printer_when([&ports, &why,
                               port_of = std::map<std::filesystem::path, std::optional<int>>()](
                                  const std::filesystem::path& printer) mutable {
        auto known = port_of.find(printer);
        if (known == port_of.end())
            known = port_of.emplace(printer, platform::parallel_port_of_printer(printer)).first;
        const std::optional<int> port = known->second;
        if (!port || !ports.drives_parallel_port(*port)) return false;
        why = language::fill(
            words("{1} prints on parport{2}, the port of the card reader: no printer echo there"),
            {printer.string(), std::to_string(*port)});
        return true;
    });
}

// The keys: the terminal's through the keyboard hook, or the bytes of a redirected standard input.
struct KeyboardParts {
    int fd = -1;
    std::unique_ptr<platform::TerminalKeyboard> keyboard;
    std::unique_ptr<runtime::KeySource> source;
};

KeyboardParts make_keys(platform::HostStandardHandles& handles, bool have_terminal,
                        runtime::KeyboardHook& hook, platform::Display& display,
                        platform::SignalFlags& signals) {
    KeyboardParts parts;
    // With the answers redirected, the terminal that shows the screen still gives the
    // keyboard's own events (Break, pause, printer echo) and echoes nothing.
    parts.fd = handles.input_is_console() ? STDIN_FILENO
               : have_terminal            ? ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)
                                          : -1;
    if (!handles.input_is_console()) hook.take_events_only();
    if (parts.fd >= 0) {
        parts.keyboard = std::make_unique<platform::TerminalKeyboard>(
            parts.fd, terminal_type(),
            [&hook, &handles](std::span<const platform::KeyEvent> pressed) {
                hook.keys_pressed(pressed);
                // A read of the redirected answers may be waiting for its writer: the event
                // (a break, above all) is taken now, not after the writer's next line.
                if (!handles.input_is_console() && hook.pending_events() != 0)
                    handles.cut_input_wait_short();
            },
            // A terminal that gives no more keys has hung up, whether or not its SIGHUP reaches
            // us: the same request, so that no wait (the key wait included) waits for nobody.
            [&hook, &signals] {
                signals.termination_requested = true;
                hook.input_ended();
            },
            [&hook] { hook.wake(); }, platform::terminal_charset(environment_variable));
    }
    if (handles.input_is_console()) {
        parts.source = std::make_unique<runtime::TerminalKeySource>(hook, display, signals);
    } else {
        parts.source = std::make_unique<runtime::RedirectedKeySource>(handles, display, signals);
    }
    return parts;
}

int run() {
    platform::SignalHandlers signal_handlers;
    platform::SignalFlags& signals = platform::signal_flags();
    platform::end_retries_when(signals.termination_requested);
    runtime::KeyboardHook hook;
    // A wait for a port held elsewhere ends as soon as the user ends the program, by signal or
    // by key; the dialogue's next check then acts on the request.
    const auto ending_requested = [&signals, &hook] {
        constexpr unsigned ending_events = runtime::KeyboardHook::break_key |
                                           runtime::KeyboardHook::break_signal |
                                           runtime::KeyboardHook::terminal_lost;
        return signals.break_requested || signals.termination_requested ||
               (hook.pending_events() & ending_events) != 0;
    };

    // The display says by when a change must be shown; the ports' waits show it on time.
    platform::RefreshDeadline refresh;
    // A configuration that cannot be used stops the program before anything is shown.
    std::unique_ptr<platform::Ports> ports;
    std::unique_ptr<platform::HostFiles> files;
    std::unique_ptr<platform::TerminalDisplay> terminal;
    try {
        ports = platform::make_ports(environment_variable, ending_requested, &refresh);
        files = std::make_unique<platform::HostFiles>(
            platform::host_files_settings(environment_variable, std::filesystem::current_path()));
        terminal = platform::TerminalDisplay::open_terminal(signals, &refresh);
    } catch (const platform::SetupError& error) {
        complain(error.what());
        return 2;
    }
    std::string refused_printer;
    refuse_printer_of_reader_port(*files, *ports, refused_printer);

    platform::HostStandardHandles handles(signals);
    platform::MemoryDisplay unseen;
    platform::DisplayWithStandardOutput display(terminal
                                                    ? static_cast<platform::Display&>(*terminal)
                                                    : static_cast<platform::Display&>(unseen),
                                                handles);

    KeyboardParts keys = make_keys(handles, terminal != nullptr, hook, display, signals);

    runtime::ProgramOutcome outcome;
    std::vector<std::string> card_findings;
    {
        runtime::Runtime rt({display, handles, signals, hook, *keys.source, *files});
        card::CardLink link(*ports);
        outcome = runtime::run_program(rt, [&] { card::run_reading_dialogue(rt, link); });
        card_findings = link.findings();
    }

    // The termination's last steps: the keyboard and the terminal's modes, the terminal itself,
    // then (by the destructor) the signal handlers.
    if (keys.keyboard) keys.keyboard->restore();
    if (keys.fd > STDERR_FILENO) ::close(keys.fd);
    if (terminal) terminal->finish();
    if (!outcome.host_failure.empty()) complain(outcome.host_failure);
    // Said once the terminal is back, so that it stays on the screen below the last one.
    if (const std::string findings = ports->findings(); !findings.empty()) complain(findings);
    if (!refused_printer.empty()) complain(refused_printer);
    for (const std::string& finding : card_findings) complain(finding);
    return outcome.exit_status;
}

}  // namespace

int main(int argc, char** argv) {
    torvelin::platform::open_closed_standard_descriptors();
    torvelin::language::choose_users_language();
    if (const auto status =
            torvelin::app::answer_command_line({argv + 1, static_cast<std::size_t>(argc - 1)}))
        return *status;
    // Catching here, whatever is thrown, makes every destructor run: an exception that no handler
    // takes may end the program without unwinding, leaving the terminal in raw mode and the
    // files' last bytes unwritten.
    try {
        const int status = run();
        // A SIGQUIT ends the program as SIGTERM does, then by its own default action, so that
        // the shell that started it sees how it ended.
        if (torvelin::platform::signal_flags().quit_requested)
            torvelin::platform::end_by_signal(SIGQUIT);
        return status;
    } catch (const torvelin::platform::CallEndedByTermination&) {
        // Asked to end while the host was being set up.
        return 0;
    } catch (const std::exception& failure) {
        complain(failure.what());
        return 2;
    } catch (...) {
        complain(words("unexpected failure of the program"));
        return 2;
    }
}
